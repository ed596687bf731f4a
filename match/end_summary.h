#pragma once
// The end-of-match summary's figures taken from the match record: its context line and the
// result. Pure.

#include <string>

#include "base/json.h"

namespace troka::match {

// The match type (else `defaultType`), the date without its time and the location, the empty ones
// left out, joined by "  ·  ".
std::string summaryContextLine(const Json& record, const std::string& defaultType);

struct MatchResult {
  int us = 0, opp = 0;
  int margin() const { return us - opp; }
  bool draw() const { return us == opp; }
  bool win() const { return us > opp; }
  // "+7" for a win, "-3" for a loss ("Nul" is the caller's, translated).
  std::string marginText() const;
};
MatchResult matchResult(const Json& record);

}  // namespace troka::match
