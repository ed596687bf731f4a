/*
 * Decides when two gym names mean one place and builds the sorted, de-duplicated gym list. Every
 * comparison goes through gymKey. addGym inserts a name whose key is new and keeps the list sorted
 * by key, and mergeGyms feeds the stored items and then the sessions' gyms through addGym.
 */
#include "trainings/gyms.h"

#include <algorithm>
#include <set>

#include "base/strings.h"
#include "core/club/club_text.h"

namespace troka::trainings {

std::string gymKey(std::string_view name) {
  std::string folded = club::withoutAccents(trim(name));
  std::string out;
  bool space = false;
  // Spaces and tabs only set a pending separator, and it is written once before the next visible
  // character. Leading and trailing runs vanish and inner runs become one space: "  Salle \t B "
  // gives "salle b".
  for (char c : folded) {
    if (c == ' ' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    // Only ASCII A-Z are lowered here.
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

bool addGym(std::vector<std::string>& gyms, std::string_view name) {
  const std::string key = gymKey(name);
  if (key.empty()) return false;
  // A linear scan that recomputes each key; the first spelling added stays.
  for (const std::string& g : gyms)
    if (gymKey(g) == key) return false;
  // The stored spelling is trimmed at the ends but keeps its inner spacing and case.
  gyms.push_back(trim(name));
  // stable_sort keeps equal keys in insertion order.
  std::stable_sort(gyms.begin(), gyms.end(),
                   [](const std::string& a, const std::string& b) { return gymKey(a) < gymKey(b); });
  return true;
}

std::vector<std::string> mergeGyms(const Json& items, const Json& sessions) {
  std::vector<std::string> gyms;
  if (items.is_array())
    for (const Json& item : items)
      if (item.is_string()) addGym(gyms, item.get<std::string>());
  // Sessions come after the stored items, so a stored spelling wins over a session's spelling of
  // the same key.
  if (sessions.is_array())
    for (const Json& s : sessions)
      if (s.is_object() && s.value("gym", Json()).is_string()) addGym(gyms, s["gym"].get<std::string>());
  return gyms;
}

}  // namespace troka::trainings
