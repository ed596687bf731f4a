#pragma once
// Player identity across matches and seasons (TROKA_IDENTITY). A match row carries the jersey
// number and name copied from the roster when the match was set up; numbers change between
// seasons and names get corrected, so every view that adds matches together asks this module
// whether a row and a roster entry are the same person.
//
// Entries (roster players, archived players, match rows) are the stored JSON objects; fields read:
// `id`, `name`, `firstName`, `lastName`, `uid`, `licenseNumber` (or legacy `license`), and on rows
// `stats`/`status`/counters. Pure: no clock, no store; the random source of new uids comes in.
// Not thread-safe: one PlayerIdentity belongs to one core.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/json.h"

namespace troka::identity {

// Trimmed, lower case, accents removed, apostrophes and backticks dropped, "-", "_" and "."
// read as word breaks, white space runs reduced to one space.
std::string normName(std::string_view text);

// "p_" followed by a random (version 4) UUID drawn from `random`.
std::string newUid(const std::function<std::uint64_t()>& random);
// The process-wide default source (std::random_device seeded).
std::string newUid();

std::string uidOf(const Json& entry);
// The licence number trimmed and upper-cased ("licenseNumber", else legacy "license"), or "".
std::string licenseOf(const Json& entry);
// The normalised name without the trailing normalised last name when it ends with it, else the
// first word of the normalised name.
std::string firstOf(const Json& entry);
// No last name, and a one-word name.
bool isFirstNameOnly(const Json& entry);
// "L:<licence>" when the entry has a licence, else "N:<normalised name>".
std::string keyOf(const Json& entry);

// A jersey number stored as a number or as text; nullopt when it reads as neither.
std::optional<int> numberOf(const Json& value);

// First names shared by two or more distinct roster entries (distinct by uid, else by number).
std::set<std::string> ambiguousFirsts(const Json& roster);

// The ordered rules: equal uids decide when both have one; equal licences when both have one;
// equal non-empty normalised names; a first-name-only entry against another whose first name is
// the same and not ambiguous in the roster.
bool sameIdentity(const Json& a, const Json& b, const std::set<std::string>& ambiguous);

// Which season a match lookup is made for.
struct SeasonScope {
  std::string currentSeason;          // "" when unknown
  std::optional<std::string> season;  // the season being looked at, when the caller names one
};

// Renumbering of a match's references, applied as one simultaneous map (a 4 ↔ 5 swap never
// merges two players).
using NumberMap = std::map<int, int>;
// Rewrites every number of `match` through `map`: rows' `id`, play-by-play
// `actionData.playerId`/`assistId`/`courtIds`, the connection keys of `duos` ("a-b"; counts of
// keys that become equal are added) and `lineups[].players`. A value stored as text stays text.
// Answers whether anything changed.
bool applyNumberMap(Json& match, const NumberMap& map);

// A row that took part in the match: minutes, points, assists or offensive rebounds, or on court.
bool rowPlayed(const Json& row);

// The identity functions over the current roster. The ambiguous first names are rebuilt only when
// the roster's uids or numbers change.
class PlayerIdentity {
 public:
  // Replaces the roster the rules read (cheap when its uids and numbers did not change).
  void setRoster(const Json& roster);
  const Json& roster() const { return roster_; }
  const std::set<std::string>& ambiguousFirsts() const { return ambiguous_; }

  bool sameIdentity(const Json& a, const Json& b) const;
  // The row of `player` in `match` (an object with `stats`), or nullptr.
  const Json* findInMatch(const Json& match, const Json& player, const SeasonScope& scope) const;
  // The number `player` wore in `match`: his row's id, else his own.
  std::optional<int> pbpIdInMatch(const Json& match, const Json& player,
                                  const SeasonScope& scope) const;
  // "U:<uid>" of the roster entry that is the same person, when it has a uid; else keyOf(entry).
  std::string careerKey(const Json& entry) const;
  // The roster player who wore `number` in `match`: {id, name}; without a row, the number alone.
  Json matchNumberToRoster(const Json& match, int number) const;
  // Copies roster uids onto the rows (a `stats` array) without one; answers how many.
  int stampMatchUids(Json& stats) const;
  // Renumbers a match to the roster's numbers; answers whether something changed. Skipped when
  // the renumbering would give two rows the same number.
  bool healMatchNumbers(Json& match) const;

 private:
  Json roster_ = Json::array();
  std::string signature_;
  std::set<std::string> ambiguous_;
};

// Gives a uid to every roster entry without one; answers how many were given.
int ensureRosterUids(Json& roster, const std::function<std::string()>& uid = nullptr);

// Players seen in archived seasons (`cachedArchives`: key → {history, roster, …}): the rows of
// matches where they played and the archived roster entries, the first entry of each identity key.
std::map<std::string, Json> priorEntries(const Json& cachedArchives);
std::set<std::string> priorKeys(const Json& cachedArchives);

}  // namespace troka::identity
