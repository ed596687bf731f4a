#pragma once
// The five canonical positions a roster stores ("" when unknown), in order, with the locale key of
// each label. Reading what people type into them is the roster's job (roster/positions.h).

#include <array>
#include <string_view>

namespace troka::positions {

struct Position {
  const char* value;  // canonical stored value
  const char* key;    // locale key of its label
};

inline constexpr std::array<Position, 5> list = {{{"Meneur (1)", "pos.pg1"},
                                                  {"Arrière (2)", "pos.sg2"},
                                                  {"Ailier (3)", "pos.sf3"},
                                                  {"Ailier Fort (4)", "pos.pf4"},
                                                  {"Pivot (5)", "pos.c5"}}};

// Whether `value` is one of the canonical values as stored.
inline bool isCanonical(std::string_view value) {
  for (const Position& p : list)
    if (value == p.value) return true;
  return false;
}

}  // namespace troka::positions
