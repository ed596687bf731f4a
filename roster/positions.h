#pragma once
// The position vocabulary (TROKA_POSITIONS). Stored rosters hold one of the five canonical French
// values, or "" — whatever was typed or imported ("pg", "ARRIERE", "Ailier fort", "5", a label
// in another language) is normalised to them when a roster arrives or is saved. Pure.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/positions.h"

namespace troka::positions {

// Labels of each canonical position in the loaded locales (index as in `list`), also accepted by
// normalize().
using Translations = std::array<std::vector<std::string>, list.size()>;

// The canonical value for `value`: a canonical value or one of its translations (compared without
// accents, without the part in parentheses, in lower case, spaces collapsed) or a short code
// ("mj", "pg", "1" → "Meneur (1)"…). "" when nothing matches.
std::string normalize(std::string_view value, const Translations& translations = {});

// Both normalise to the same non-empty value.
bool same(std::string_view a, std::string_view b, const Translations& translations = {});

// The index in `list` of a canonical value, or -1.
int indexOf(std::string_view canonical);

}  // namespace troka::positions
