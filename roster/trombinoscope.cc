/*
 * Matches the entries read from the player sheet to roster players and copies their sheet fields
 * onto them. It also lists the matches a sheet can be printed for, picks the squad of one of those
 * matches, and flattens a player into a printable row. playerOfEntry tries the entry's number
 * first, then its full name, then its first name. At each step a player whose licence conflicts
 * with the entry's is rejected, and onlyPlayer refuses name matches that fit several players. The
 * "up_"/"hist_" keys built by trombinoMatches are parsed back by matchSquad, so the two must stay
 * in step. Only linkTrombinoToRoster modifies anything, and only the roster.
 */
#include "roster/trombinoscope.h"

#include <algorithm>

#include "base/strings.h"
#include "roster/roster_records.h"
#include "roster/identity/identity.h"

namespace troka::roster {
namespace {

// The fields copied onto a matched player when present and different. "license" is left out
// because it is stored under "licenseNumber", and the names are never overwritten.
constexpr const char* kSheetFields[] = {"lastName", "licenseDate", "birthdate", "gender",
                                        "nationality", "licenseType", "category", "assurance"};

// Both carry a licence and they differ: two different people.
bool licencesDiffer(const Json& player, const Json& entry) {
  // The sheet licence is trimmed and upper-cased before comparing. An empty licence on either side
  // counts as unknown and never blocks a match.
  const std::string sheet = asciiUpper(trim(textOf(entry, "license")));
  const std::string own = identity::licenseOf(player);
  return !sheet.empty() && !own.empty() && sheet != own;
}

// The only candidate `fits`, or nullptr when none or several do.
template <typename Fits>
Json* onlyPlayer(Json& roster, const Json& entry, Fits fits) {
  // Players with a conflicting licence are skipped before `fits` is asked, so they do not make a
  // name ambiguous.
  Json* found = nullptr;
  for (Json& player : roster) {
    if (!player.is_object() || licencesDiffer(player, entry) || !fits(player)) continue;
    // A second fitting player makes the name ambiguous, so the loop stops with no match rather
    // than keeping the first one.
    if (found) return nullptr;
    found = &player;
  }
  return found;
}

Json* playerOfEntry(Json& roster, const Json& entry) {
  // A player found by number but carrying a different licence is not rejected outright: the search
  // falls through to the name steps.
  if (const auto number = identity::numberOf(entry.value("number", Json()))) {
    Json* player = findPlayer(roster, *number);
    if (player && !licencesDiffer(*player, entry)) return player;
  }
  const std::string name = identity::normName(textOf(entry, "name"));
  if (!name.empty()) {
    Json* player = onlyPlayer(roster, entry, [&](const Json& p) {
      // The second form lets the entry name "Marie Dupont" match a player stored with name "Marie"
      // and lastName "Dupont".
      return identity::normName(textOf(p, "name")) == name ||
             identity::normName(textOf(p, "name") + " " + textOf(p, "lastName")) == name;
    });
    if (player) return player;
  }
  // Last resort: the entry's firstName is compared with the player's name alone.
  const std::string first = identity::normName(textOf(entry, "firstName"));
  if (first.empty()) return nullptr;
  return onlyPlayer(roster, entry,
                    [&](const Json& p) { return identity::normName(textOf(p, "name")) == first; });
}

std::string idText(const Json& record) { return textOf(record, "id"); }

// Returns the first object whose id text equals `id`, or nullptr when there is none or `list` is
// not an array.
const Json* findMatch(const Json& list, const std::string& id) {
  if (!list.is_array()) return nullptr;
  for (const Json& m : list)
    if (m.is_object() && idText(m) == id) return &m;
  return nullptr;
}

std::string dateOf(const Json& match) {
  const std::string date = textOf(match, "date");
  // Falls back to "dateStr" when "date" is empty or absent.
  return date.empty() ? textOf(match, "dateStr") : date;
}

// The convocation of a match: the one naming its id, else the first naming its opponent.
const Json* convocationOf(const Json& announcements, const std::string& matchId,
                          const std::string& opponent) {
  if (!announcements.is_array()) return nullptr;
  const std::string wanted = identity::normName(opponent);
  const Json* byOpponent = nullptr;
  for (const Json& a : announcements) {
    if (!a.is_object() || !a.contains("matchInfo") || !a["matchInfo"].is_object()) continue;
    const Json& info = a["matchInfo"];
    // An id match returns at once, even when an earlier announcement already matched by opponent.
    // An empty matchId disables this test.
    if (!matchId.empty() && textOf(info, "matchId") == matchId) return &a;
    // Only the first announcement matching by opponent is kept, and only for use when no id match
    // turns up.
    if (!byOpponent && !wanted.empty() && identity::normName(textOf(info, "opponent")) == wanted)
      byOpponent = &a;
  }
  return byOpponent;
}

}  // namespace

TrombinoLinkReport linkTrombinoToRoster(Json& roster, const Json& entries) {
  TrombinoLinkReport report;
  if (!roster.is_array() || !entries.is_array()) return report;
  for (const Json& entry : entries) {
    // Entries that are not objects are neither counted nor reported.
    if (!entry.is_object()) continue;
    Json* player = playerOfEntry(roster, entry);
    if (!player) {
      std::string label = trim(textOf(entry, "name"));
      // An entry without a name is labelled "#" followed by its number text.
      if (label.empty()) label = "#" + textOf(entry, "number");
      report.unmatched.push_back(label);
      continue;
    }
    ++report.enriched;
    const std::string licence = trim(textOf(entry, "license"));
    // Two entries that both resolve to the same player both count in `enriched`, and the later
    // entry's values win.
    if (!licence.empty()) (*player)["licenseNumber"] = licence;
    for (const char* field : kSheetFields) {
      const std::string value = trim(textOf(entry, field));
      // Only non-empty values that differ are written, so a blank cell on the sheet never erases
      // roster data.
      if (!value.empty() && textOf(*player, field) != value) (*player)[field] = value;
    }
  }
  return report;
}

std::vector<TrombinoMatch> trombinoMatches(const Json& upcomingMatches, const Json& history) {
  std::vector<TrombinoMatch> out;
  if (upcomingMatches.is_array()) {
    for (const Json& m : upcomingMatches) {
      // Entries without an id are left out because their key could not be looked up again.
      if (!m.is_object() || idText(m).empty()) continue;
      out.push_back({"up_" + idText(m), true, textOf(m, "opponent"), dateOf(m)});
    }
  }
  if (history.is_array()) {
    for (const Json& m : history) {
      if (!m.is_object() || idText(m).empty()) continue;
      out.push_back({"hist_" + idText(m), false, textOf(m, "opponent"), dateOf(m)});
    }
  }
  return out;
}

MatchSquad matchSquad(const std::string& key, const Json& upcomingMatches, const Json& history,
                      const Json& announcements, const Json& roster) {
  MatchSquad squad;
  const Json* match = nullptr;
  std::string id;
  // The substring offsets 3 and 5 are the lengths of "up_" and "hist_". Any other prefix leaves
  // `match` null, and `found` stays false.
  if (key.starts_with("up_")) {
    id = key.substr(3);
    match = findMatch(upcomingMatches, id);
  } else if (key.starts_with("hist_")) {
    id = key.substr(5);
    match = findMatch(history, id);
  }
  if (!match) return squad;
  squad.found = true;

  std::vector<int> numbers;
  auto addNumber = [&numbers](const Json& value) {
    if (const auto n = identity::numberOf(value)) numbers.push_back(*n);
  };
  if (const Json* convocation = convocationOf(announcements, id, textOf(*match, "opponent"))) {
    const Json ids = (*convocation)["matchInfo"].value("joueurIds", Json::array());
    if (ids.is_array())
      for (const Json& n : ids) addNumber(n);
    // This flag is set only when the convocation yields at least one number. A convocation without
    // usable ids falls through to the statistics lines below.
    squad.fromConvocation = !numbers.empty();
  }
  // The numbers come from the "id" of each statistics row.
  if (numbers.empty() && match->contains("stats") && (*match)["stats"].is_array()) {
    for (const Json& row : (*match)["stats"])
      if (row.is_object()) addNumber(row.value("id", Json()));
  }
  // A roster that is not an array still reports the match as found, with no players.
  if (!roster.is_array()) return squad;
  for (const Json& player : roster) {
    if (!player.is_object()) continue;
    const auto number = identity::numberOf(player.value("id", Json()));
    // Players are kept in roster order. A number listed twice does not add its player twice.
    if (!number || std::find(numbers.begin(), numbers.end(), *number) == numbers.end()) continue;
    squad.players.push_back(player);
    if (identity::licenseOf(player).empty() || trim(textOf(player, "lastName")).empty())
      ++squad.incomplete;
  }
  return squad;
}

SheetRow sheetRow(const Json& player) {
  SheetRow row;
  row.photo = textOf(player, "photo");
  row.name = trim(textOf(player, "name"));
  row.lastName = trim(textOf(player, "lastName"));
  row.number = textOf(player, "id");
  row.licence = trim(textOf(player, "licenseNumber"));
  // Prefers "licenseNumber", which linkTrombinoToRoster writes, over the player's own "license".
  // The photo and number are not trimmed.
  if (row.licence.empty()) row.licence = trim(textOf(player, "license"));
  row.licenceDate = trim(textOf(player, "licenseDate"));
  row.birthdate = trim(textOf(player, "birthdate"));
  row.gender = trim(textOf(player, "gender"));
  row.nationality = trim(textOf(player, "nationality"));
  row.licenceType = trim(textOf(player, "licenseType"));
  row.category = trim(textOf(player, "category"));
  row.assurance = trim(textOf(player, "assurance"));
  return row;
}

}  // namespace troka::roster
