/*
 * Pure functions over the opponent name book: key normalisation, JSON conversion in both
 * directions, lookup, learning names from a roster, and merging two books. Every lookup and save
 * goes through oppTeamKey, so opponent names that differ only in accents, case or punctuation
 * share one map. Names pass through cleanOppName both when read from JSON and when learnt, and a
 * name that cleans to empty is never stored.
 */
#include "match/opp_names.h"

#include <algorithm>

#include "base/strings.h"
#include "core/club/club_text.h"
#include "match/match_setup.h"

namespace troka::match {

std::string oppTeamKey(std::string_view opponentName) {
  const std::string plain = asciiLower(club::withoutAccents(opponentName));
  std::string key;
  bool gap = false;
  // Trace for "Élan-Béarnais!": plain is "elan-bearnais!". The '-' sets gap, giving "elan
  // bearnais". The trailing '!' sets gap, but no kept character follows it, so no trailing space
  // is added.
  for (char c : plain) {
    // Any byte outside a-z and 0-9, including non-ASCII bytes that withoutAccents leaves, counts
    // as a gap. An opponent name made only of such bytes gives an empty key.
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!kept) {
      gap = true;
      continue;
    }
    // A space is added only before a kept character and never at the start, so runs of gaps
    // collapse to one space and both ends come out trimmed.
    if (gap && !key.empty()) key += ' ';
    gap = false;
    key += c;
  }
  return key;
}

OppNameBook oppNameBookFromJson(const Json& stored) {
  OppNameBook book;
  if (!stored.is_object()) return book;
  const auto teams = stored.find("teams");
  if (teams == stored.end() || !teams->is_object()) return book;
  for (const auto& [team, names] : teams->items()) {
    if (!names.is_object()) continue;
    // The team entry is created before its names are filtered, so a team whose names all clean to
    // empty still reads as an empty map.
    NameMap& map = book.teams[team];
    for (const auto& [number, name] : names.items())
      if (name.is_string()) {
        const std::string clean = cleanOppName(name.get<std::string>());
        if (!clean.empty()) map[number] = clean;
      }
  }
  return book;
}

Json oppNameBookToJson(const OppNameBook& book) {
  Json teams = Json::object();
  for (const auto& [team, names] : book.teams) {
    Json map = Json::object();
    // Numbers stay text keys and the map orders them as strings, so "10" is written before "7".
    for (const auto& [number, name] : names) map[number] = name;
    teams[team] = std::move(map);
  }
  return {{"teams", std::move(teams)}};
}

std::string oppSystemsSlug(std::string_view opponentName) {
  std::string slug = oppTeamKey(opponentName);
  std::replace(slug.begin(), slug.end(), ' ', '-');
  // Every opponent whose key is empty shares the single "inconnu" list.
  return slug.empty() ? "inconnu" : slug;
}

NameMap bookFor(const OppNameBook& book, std::string_view opponentName) {
  const std::string key = oppTeamKey(opponentName);
  // An empty key never matches, so an unnamed opponent gets no names, even if the stored book
  // holds an entry under "".
  if (key.empty()) return {};
  const auto it = book.teams.find(key);
  return it == book.teams.end() ? NameMap{} : it->second;
}

NameMap learnNames(NameMap map, const std::vector<OppRosterEntry>& entries) {
  for (const OppRosterEntry& entry : entries) {
    const std::string clean = cleanOppName(entry.name);
    // Later entries with the same id overwrite earlier ones. An entry with a blank name leaves the
    // name already learnt for that number in place.
    if (!clean.empty()) map[std::to_string(entry.id)] = clean;
  }
  return map;
}

bool saveBookFor(OppNameBook& book, std::string_view opponentName,
                 const std::vector<OppRosterEntry>& entries) {
  const std::string key = oppTeamKey(opponentName);
  if (key.empty()) return false;
  // Learning starts from the opponent's existing map, so numbers missing from this roster keep
  // their names.
  NameMap learnt = learnNames(bookFor(book, opponentName), entries);
  // Returns true whenever the resulting map is non-empty, even if no name changed.
  if (learnt.empty()) return false;
  book.teams[key] = std::move(learnt);
  return true;
}

OppNameBook mergeBooks(const OppNameBook& local, const OppNameBook& cloud) {
  // Starting from the cloud and then writing every local name makes the local name win per number;
  // teams and numbers found only in the cloud survive.
  OppNameBook merged = cloud;
  for (const auto& [team, names] : local.teams)
    for (const auto& [number, name] : names) merged.teams[team][number] = name;
  return merged;
}

std::string oppDisplay(const std::vector<OppRosterEntry>& oppRoster, int number,
                       std::string_view fallback) {
  std::string text = "#" + std::to_string(number);
  std::string name;
  for (const OppRosterEntry& entry : oppRoster)
    if (entry.id == number) name = cleanOppName(entry.name);
  if (name.empty()) name = std::string(fallback);
  // Number 7 with no name and no fallback gives "#7".
  if (!name.empty()) text += " " + name;
  return text;
}

}  // namespace troka::match
