#pragma once
// The opponent name book: the names of the opponents' jersey numbers, learnt at each setup and
// offered again the next time the same opponent comes. One book per team, kept in the local store
// as {teams: {<opponent key>: {"<number>": name}}} and mirrored in the team document "opp_names".
// Pure: the caller reads and writes the store and the cloud.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

inline constexpr const char* kOppNamesKeyName = "opp_names";           // through trokaTeamKey
inline constexpr const char* kOppNamesDeviceKey = "troka_opp_names";  // without a team key

using NameMap = std::map<std::string, std::string>;  // number as text → clean name

// An opponent's key in the book: accents dropped, lower case, every run of characters other than
// a-z and 0-9 made one space, trimmed ("Élan Béarnais" → "elan bearnais").
std::string oppTeamKey(std::string_view opponentName);

// The opponent's system names are kept under trokaTeamKey(kOppSystemsKeyPrefix + slug), the slug
// being the key above with "-" for spaces ("elan-bearnais"), "inconnu" when nothing is left.
inline constexpr const char* kOppSystemsKeyPrefix = "oppSystems_";
std::string oppSystemsSlug(std::string_view opponentName);

// The book as stored; anything malformed reads as an empty book.
struct OppNameBook {
  std::map<std::string, NameMap> teams;
};
OppNameBook oppNameBookFromJson(const Json& stored);
Json oppNameBookToJson(const OppNameBook& book);

// The names learnt for an opponent (empty for an empty name).
NameMap bookFor(const OppNameBook& book, std::string_view opponentName);
// `map` with the non-empty clean names of the entries set.
NameMap learnNames(NameMap map, const std::vector<OppRosterEntry>& entries);
// Learns the entries into the opponent's map; answers whether anything is worth saving.
bool saveBookFor(OppNameBook& book, std::string_view opponentName,
                 const std::vector<OppRosterEntry>& entries);
// The cloud's book merged into the local one; for the same number the local name wins.
OppNameBook mergeBooks(const OppNameBook& local, const OppNameBook& cloud);

// "#7", "#7 Durand", or "#7 <fallback>" when the number has no name and a fallback is given.
std::string oppDisplay(const std::vector<OppRosterEntry>& oppRoster, int number,
                       std::string_view fallback = "");

}  // namespace troka::match
