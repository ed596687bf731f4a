/*
 * Maps free-form position text onto the canonical list. Both sides are compared after stripping
 * parenthesised parts and normalising the names. Candidates are tried in order: canonical values,
 * translated labels, then short codes, and the first match wins. same() and indexOf() build on
 * those canonical values.
 */
#include "roster/positions.h"

#include "roster/identity/identity.h"

namespace troka::positions {
namespace {

// Drops every "(…)" part, then compares as names are compared.
std::string comparable(std::string_view text) {
  std::string kept;
  // Depth counting handles nested parentheses, while a stray ')' outside any group is kept. For
  // example, "Meneur (1)" becomes "Meneur " before normName.
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (depth == 0) kept += c;
  }
  return identity::normName(kept);
}

// Row i holds the codes for list[i]. They are compared with the normalised input, so they must
// already be in that form.
constexpr std::array<std::array<const char*, 3>, list.size()> kCodes = {{
    {"mj", "pg", "1"}, {"ar", "sg", "2"}, {"ai", "sf", "3"}, {"af", "pf", "4"}, {"pv", "c", "5"}}};

}  // namespace

std::string normalize(std::string_view value, const Translations& translations) {
  const std::string wanted = comparable(value);
  // Empty text, or text made only of parenthesised parts, never matches.
  if (wanted.empty()) return "";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (comparable(list[i].value) == wanted) return list[i].value;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const std::string& label : translations[i])
      if (comparable(label) == wanted) return list[i].value;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const char* code : kCodes[i])
      if (wanted == code) return list[i].value;
  }
  return "";
}

bool same(std::string_view a, std::string_view b, const Translations& translations) {
  const std::string na = normalize(a, translations);
  // Two values that both fail to normalise are never treated as the same.
  return !na.empty() && na == normalize(b, translations);
}

int indexOf(std::string_view canonical) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (canonical == list[i].value) return static_cast<int>(i);
  // Only an exact canonical value is found; labels and codes give -1.
  return -1;
}

}  // namespace troka::positions
