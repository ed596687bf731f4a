#pragma once
// The glossary of the box score ("Lexique et formules"): each abbreviation and how its figure is
// counted, in the same words as the formulas that compute them.

#include <vector>

#include "stats/label_text.h"

namespace troka::stats {

struct GlossaryEntry {
  const char* term;  // the abbreviation as the tables show it
  LabelText meaning;
};

const std::vector<GlossaryEntry>& boxScoreGlossary();

inline constexpr LabelText kGlossaryTitle{"lx.title", "Lexique et formules"};

}  // namespace troka::stats
