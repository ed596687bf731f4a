/*
 * Decides whether stored player entries (roster players, archived players, match rows) are the
 * same person, and rewrites a match's jersey numbers to match. Free functions read single fields
 * (uid, licence, normalised name, number), and sameIdentity ranks them using the set of first
 * names shared by several roster entries. PlayerIdentity keeps that set together with the roster
 * last given to setRoster (empty until then) and runs every lookup against it. All renumbering
 * goes through one NumberMap handed to applyNumberMap, so each reference in a match is rewritten
 * in a single pass. priorEntries gathers the players of archived seasons under their identity
 * keys.
 */
#include "roster/identity/identity.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "base/strings.h"
#include "core/club/season.h"

namespace troka::identity {
namespace {

// Missing fields, non-string values and non-object entries all read as "", so callers treat them
// like blank text.
std::string textField(const Json& entry, const char* name) {
  if (!entry.is_object()) return "";
  auto it = entry.find(name);
  if (it == entry.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

bool positive(const Json& row, const char* field) {
  auto it = row.find(field);
  return it != row.end() && it->is_number() && it->get<double>() > 0;
}

// A shared static empty array lets callers loop over, and return references into, the result
// whether or not the match has a stats array.
const Json& rowsOf(const Json& match) {
  static const Json kNone = Json::array();
  if (!match.is_object()) return kNone;
  auto it = match.find("stats");
  return it != match.end() && it->is_array() ? *it : kNone;
}

// Writes `number` where `old` stood, keeping text as text.
Json sameKind(const Json& old, int number) {
  if (old.is_string()) return std::to_string(number);
  return number;
}

// Reports a change only when the value reads as a number, the map holds it and the target differs,
// so applyNumberMap's answer reflects real rewrites.
bool remap(Json& value, const NumberMap& map) {
  const auto number = numberOf(value);
  if (!number) return false;
  auto it = map.find(*number);
  if (it == map.end() || it->second == *number) return false;
  value = sameKind(value, it->second);
  return true;
}

// Example: "4-12" gives (4, 12); "4", "4-" and "a-5" give nothing, and callers leave such keys as
// they are.
std::optional<std::pair<int, int>> pairKey(const std::string& key) {
  // Numbers are never negative, so the first "-" separates the two sides.
  const std::size_t dash = key.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const auto a = numberOf(Json(key.substr(0, dash)));
  const auto b = numberOf(Json(key.substr(dash + 1)));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

int mapped(const NumberMap& map, int number) {
  auto it = map.find(number);
  return it == map.end() ? number : it->second;
}

}  // namespace

std::string normName(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Lower-casing with the root locale comes before decomposition; if the NFD instance cannot be
  // had, the lower-cased text keeps its accents.
  unicode.toLower(icu::Locale::getRoot());
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposed = nfd->normalize(unicode, status);
    if (U_SUCCESS(status)) unicode = decomposed;
  }
  icu::UnicodeString kept;
  bool pendingSpace = false;
  for (int32_t i = 0; i < unicode.length();) {
    const UChar32 c = unicode.char32At(i);
    i += U16_LENGTH(c);
    // After NFD an accented letter is its base letter followed by combining marks in this range,
    // so "é" becomes "e".
    if (c >= 0x0300 && c <= 0x036F) continue;
    if (c == '\'' || c == 0x2019 || c == '`') continue;
    if (c == '-' || c == '_' || c == '.' || u_isUWhiteSpace(c)) {
      pendingSpace = true;
      continue;
    }
    // Separators only mark a pending break, written before the next kept character and never at
    // the start, so leading, trailing and repeated separators vanish: " Jean-Luc  O'Neil." gives
    // "jean luc oneil".
    if (pendingSpace && kept.length() > 0) kept.append(UChar32(' '));
    pendingSpace = false;
    kept.append(c);
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

std::string newUid(const std::function<std::uint64_t()>& random) {
  const std::uint64_t high = random();
  const std::uint64_t low = random();
  unsigned char bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<unsigned char>(low >> (56 - 8 * i));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string out = "p_";
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give hex groups of 8-4-4-4-12 digits, 36 characters after
    // "p_".
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    out += hex;
  }
  return out;
}

std::string newUid() {
  // Seeded once, on the first call, from two 32-bit device draws combined into 64 bits; later
  // calls advance the same engine.
  static std::mt19937_64 engine{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  return newUid([] { return engine(); });
}

std::string uidOf(const Json& entry) { return trim(textField(entry, "uid")); }

std::string licenseOf(const Json& entry) {
  std::string licence = trim(textField(entry, "licenseNumber"));
  // The legacy field is read only when licenseNumber trims to nothing.
  if (licence.empty()) licence = trim(textField(entry, "license"));
  return asciiUpper(licence);
}

std::string firstOf(const Json& entry) {
  const std::string name = normName(textField(entry, "name"));
  const std::string last = normName(textField(entry, "lastName"));
  // Example: name "Ana Maria Lopez" with lastName "Lopez" gives "ana maria". A name no longer than
  // the last name, or not ending with it, falls back to its first word, and a one-word name comes
  // back whole because find gives npos.
  if (!last.empty() && name.size() > last.size() &&
      name.compare(name.size() - last.size(), last.size(), last) == 0) {
    return trim(name.substr(0, name.size() - last.size()));
  }
  return name.substr(0, name.find(' '));
}

bool isFirstNameOnly(const Json& entry) {
  const std::string name = normName(textField(entry, "name"));
  return normName(textField(entry, "lastName")).empty() && !name.empty() &&
         name.find(' ') == std::string::npos;
}

std::string keyOf(const Json& entry) {
  const std::string licence = licenseOf(entry);
  if (!licence.empty()) return "L:" + licence;
  // An entry with neither licence nor name yields just "N:", which priorEntries discards.
  return "N:" + normName(textField(entry, "name"));
}

std::optional<int> numberOf(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_number()) {
    const double d = value.get<double>();
    // Whole numbers stored as doubles count too: 7.0 gives 7, 7.5 gives nothing.
    if (d == static_cast<int>(d)) return static_cast<int>(d);
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string text = trim(value.get<std::string>());
  // Only unsigned digit strings of one to nine characters are read, so the value fits an int;
  // "+7", "-3" and "7a" give nothing.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::set<std::string> ambiguousFirsts(const Json& roster) {
  std::map<std::string, std::set<std::string>> owners;  // first name → distinct entries
  if (roster.is_array()) {
    for (const Json& p : roster) {
      const std::string first = firstOf(p);
      if (first.empty()) continue;
      // Entries are told apart by uid, else "#" and number, else "?" and name. The same uid listed
      // twice therefore counts once, while uid-less players "Ana Lopez" #4 and "Ana Ruiz" #9 make
      // "ana" ambiguous.
      std::string who = uidOf(p);
      if (who.empty()) {
        const auto n = numberOf(p.is_object() ? p.value("id", Json()) : Json());
        who = n ? "#" + std::to_string(*n) : "?" + normName(textField(p, "name"));
      }
      owners[first].insert(who);
    }
  }
  std::set<std::string> out;
  for (const auto& [first, who] : owners)
    if (who.size() >= 2) out.insert(first);
  return out;
}

bool sameIdentity(const Json& a, const Json& b, const std::set<std::string>& ambiguous) {
  if (!a.is_object() || !b.is_object()) return false;
  const std::string ua = uidOf(a), ub = uidOf(b);
  // Each rule decides only when both sides have its field: two different uids answer false even
  // when the licences agree, and likewise down the list.
  if (!ua.empty() && !ub.empty()) return ua == ub;
  const std::string la = licenseOf(a), lb = licenseOf(b);
  if (!la.empty() && !lb.empty()) return la == lb;
  const std::string na = normName(textField(a, "name"));
  if (!na.empty() && na == normName(textField(b, "name"))) return true;
  // Applies only when exactly one side is first-name-only: "Ana" matches "Ana Lopez" (lastName
  // "Lopez") through first name "ana", unless "ana" is ambiguous.
  if (isFirstNameOnly(a) != isFirstNameOnly(b)) {
    const std::string first = firstOf(a);
    return !first.empty() && first == firstOf(b) && !ambiguous.count(first);
  }
  return false;
}

bool rowPlayed(const Json& row) {
  if (!row.is_object()) return false;
  if (row.value("status", Json()) == "court" || row.value("onCourt", Json()) == true) return true;
  // A match row keeps its counters under `stats`; older rows kept them at the top.
  const Json counters = row.value("stats", Json());
  for (const char* field : {"min", "timePlayed", "pts", "ast", "oreb", "dreb"})
    if (positive(row, field) || (counters.is_object() && positive(counters, field))) return true;
  return false;
}

bool applyNumberMap(Json& match, const NumberMap& map) {
  if (!match.is_object() || map.empty()) return false;
  bool changed = false;
  if (match.contains("stats") && match["stats"].is_array()) {
    // Each value is looked up once in the original map, so a 4 → 5, 5 → 4 swap exchanges the
    // numbers rather than chaining them.
    for (Json& row : match["stats"])
      if (row.is_object() && row.contains("id")) changed |= remap(row["id"], map);
  }
  if (match.contains("pbp") && match["pbp"].is_array()) {
    for (Json& action : match["pbp"]) {
      if (!action.is_object() || !action.contains("actionData")) continue;
      Json& data = action["actionData"];
      if (!data.is_object()) continue;
      for (const char* field : {"playerId", "assistId"})
        if (data.contains(field)) changed |= remap(data[field], map);
      if (data.contains("courtIds") && data["courtIds"].is_array())
        for (Json& id : data["courtIds"]) changed |= remap(id, map);
    }
  }
  if (match.contains("duos") && match["duos"].is_object()) {
    Json merged = Json::object();
    bool duosChanged = false;
    // Keys are rebuilt into a fresh object. When two keys land on one, such as "4-5" and "9-5"
    // under 9 → 4, numeric counts are added and a whole sum is stored as an integer (3 + 2 gives
    // 5, not 5.0); a non-numeric clash keeps the later value.
    for (auto& [key, count] : match["duos"].items()) {
      std::string newKey = key;
      if (auto pair = pairKey(key)) {
        newKey = std::to_string(mapped(map, pair->first)) + "-" +
                 std::to_string(mapped(map, pair->second));
      }
      if (newKey != key) duosChanged = true;
      if (merged.contains(newKey) && merged[newKey].is_number() && count.is_number()) {
        merged[newKey] = merged[newKey].get<double>() + count.get<double>();
        if (merged[newKey].get<double>() == static_cast<std::int64_t>(merged[newKey].get<double>()))
          merged[newKey] = static_cast<std::int64_t>(merged[newKey].get<double>());
      } else {
        merged[newKey] = count;
      }
    }
    if (duosChanged) {
      match["duos"] = std::move(merged);
      changed = true;
    }
  }
  if (match.contains("lineups") && match["lineups"].is_array()) {
    for (Json& stint : match["lineups"]) {
      if (!stint.is_object() || !stint.contains("players") || !stint["players"].is_array()) continue;
      for (Json& id : stint["players"]) changed |= remap(id, map);
    }
  }
  return changed;
}

// --- PlayerIdentity ---------------------------------------------------------------------------

void PlayerIdentity::setRoster(const Json& roster) {
  roster_ = roster.is_array() ? roster : Json::array();
  // The signature lists each entry's uid, number and first name in order, so a change to any of
  // them rebuilds the ambiguous set; an empty roster rebuilds on every call.
  std::string signature;
  for (const Json& p : roster_) {
    signature += uidOf(p) + "#";
    if (const auto n = numberOf(p.is_object() ? p.value("id", Json()) : Json()))
      signature += std::to_string(*n);
    signature += '|' + firstOf(p) + ';';
  }
  if (signature == signature_ && !signature.empty()) return;
  signature_ = std::move(signature);
  ambiguous_ = identity::ambiguousFirsts(roster_);
}

bool PlayerIdentity::sameIdentity(const Json& a, const Json& b) const {
  return identity::sameIdentity(a, b, ambiguous_);
}

const Json* PlayerIdentity::findInMatch(const Json& match, const Json& player,
                                        const SeasonScope& scope) const {
  const Json& rows = rowsOf(match);
  if (rows.empty() || !player.is_object()) return nullptr;
  const std::string uid = uidOf(player);
  // Lookup order: the same uid first, then the jersey number when the season allows comparing
  // numbers, then the identity rules.
  if (!uid.empty()) {
    for (const Json& row : rows)
      if (uidOf(row) == uid) return &row;
  }
  bool inSeason;
  // A named season counts only when it equals a known current season; otherwise the match's own
  // season decides, and an unknown season on either side is treated as current.
  if (scope.season) {
    inSeason = !scope.currentSeason.empty() && *scope.season == scope.currentSeason;
  } else {
    const std::string matchSeason = seasonOfMatch(match);
    inSeason = matchSeason == kUnknownSeason || scope.currentSeason.empty() ||
               matchSeason == scope.currentSeason;
  }
  if (inSeason) {
    const auto number = numberOf(player.value("id", Json()));
    for (const Json& row : rows) {
      if (!number || !row.is_object() || numberOf(row.value("id", Json())) != number) continue;
      const std::string rowUid = uidOf(row);
      // A row with the same number is refused only when both sides carry uids that differ, e.g.
      // player #7 with uid u1 against row #7 with uid u2.
      if (rowUid.empty() || uid.empty() || rowUid == uid) return &row;
    }
  }
  for (const Json& row : rows)
    if (sameIdentity(row, player)) return &row;
  return nullptr;
}

std::optional<int> PlayerIdentity::pbpIdInMatch(const Json& match, const Json& player,
                                                const SeasonScope& scope) const {
  if (const Json* row = findInMatch(match, player, scope)) {
    if (auto n = numberOf(row->value("id", Json()))) return n;
  }
  return player.is_object() ? numberOf(player.value("id", Json())) : std::nullopt;
}

std::string PlayerIdentity::careerKey(const Json& entry) const {
  for (const Json& p : roster_) {
    // The first roster entry that has a uid and is the same person gives the key, so one player's
    // rows share it across number and name changes.
    if (!uidOf(p).empty() && sameIdentity(p, entry)) return "U:" + uidOf(p);
  }
  return keyOf(entry);
}

Json PlayerIdentity::matchNumberToRoster(const Json& match, int number) const {
  for (const Json& row : rowsOf(match)) {
    if (!row.is_object() || numberOf(row.value("id", Json())) != number) continue;
    for (const Json& p : roster_) {
      // The first row wearing the number decides; a matching roster entry supplies id and name,
      // otherwise the row's own id (text stays text) and name are returned.
      if (sameIdentity(p, row)) return {{"id", p.value("id", Json())}, {"name", p.value("name", "")}};
    }
    return {{"id", row.value("id", Json(number))}, {"name", row.value("name", "")}};
  }
  return {{"id", number}, {"name", nullptr}};
}

int PlayerIdentity::stampMatchUids(Json& stats) const {
  if (!stats.is_array()) return 0;
  int stamped = 0;
  for (Json& row : stats) {
    // Rows that already carry a uid are left alone; any other row takes the uid of the first
    // roster entry that has one and matches.
    if (!row.is_object() || !uidOf(row).empty()) continue;
    for (const Json& p : roster_) {
      const std::string uid = uidOf(p);
      if (!uid.empty() && sameIdentity(p, row)) {
        row["uid"] = uid;
        ++stamped;
        break;
      }
    }
  }
  return stamped;
}

bool PlayerIdentity::healMatchNumbers(Json& match) const {
  const Json& rows = rowsOf(match);
  if (rows.empty()) return false;
  NumberMap map;
  for (const Json& row : rows) {
    const auto number = numberOf(row.value("id", Json()));
    if (!number) continue;
    for (const Json& p : roster_) {
      // The first roster entry that is the same person ends the search even when it has no number;
      // only a differing number enters the map.
      if (!sameIdentity(p, row)) continue;
      const auto rosterNumber = numberOf(p.value("id", Json()));
      if (rosterNumber && *rosterNumber != *number) map[*number] = *rosterNumber;
      break;
    }
  }
  // Numbers the connections and stints refer to, after the mapping so far.
  std::set<int> referenced;
  if (match.contains("duos") && match["duos"].is_object()) {
    for (const auto& [key, count] : match["duos"].items()) {
      if (auto pair = pairKey(key)) {
        referenced.insert(mapped(map, pair->first));
        referenced.insert(mapped(map, pair->second));
      }
    }
  }
  if (match.contains("lineups") && match["lineups"].is_array()) {
    for (const Json& stint : match["lineups"]) {
      if (!stint.is_object() || !stint.value("players", Json()).is_array()) continue;
      for (const Json& id : stint["players"])
        if (auto n = numberOf(id)) referenced.insert(mapped(map, *n));
    }
  }
  // Row numbers are taken after the mapping so they compare with the mapped references.
  std::set<int> rowNumbers, playedNumbers;
  for (const Json& row : rows) {
    const auto n = numberOf(row.value("id", Json()));
    if (!n) continue;
    rowNumbers.insert(mapped(map, *n));
    if (rowPlayed(row)) playedNumbers.insert(mapped(map, *n));
  }
  std::vector<int> orphans, silent;
  // Orphans are referenced numbers no row wears; silent numbers are rows that played yet no
  // connection or stint mentions.
  for (int n : referenced)
    if (!rowNumbers.count(n)) orphans.push_back(n);
  for (int n : playedNumbers)
    if (!referenced.count(n)) silent.push_back(n);
  if (orphans.size() == 1 && silent.size() == 1) {
    // The stints and connections recorded a number no row wears: the one playing row they never
    // mention is that player. Compose with the roster mapping so both apply at once.
    const int from = orphans.front(), to = silent.front();
    NumberMap composed;
    // Roster entries that pointed at `from` are redirected to `to`. Example: rows wear 21 and 8,
    // lineups mention 12 and 8, and row 21 played, so 12 is the orphan, 21 is silent and 12 → 21
    // is added.
    for (const auto& [a, b] : map) composed[a] = b == from ? to : b;
    if (!composed.count(from)) composed[from] = to;
    map = std::move(composed);
  }
  if (map.empty()) return false;
  // Two rows must never end up on one number: that would merge two players' lines.
  std::set<int> after;
  for (const Json& row : rows) {
    const auto n = numberOf(row.value("id", Json()));
    // The insert fails when a second row reaches an already used number, and the whole renumbering
    // is dropped, leaving the match unchanged.
    if (n && !after.insert(mapped(map, *n)).second) return false;
  }
  return applyNumberMap(match, map);
}

int ensureRosterUids(Json& roster, const std::function<std::string()>& uid) {
  if (!roster.is_array()) return 0;
  int given = 0;
  for (Json& p : roster) {
    if (!p.is_object() || !uidOf(p).empty()) continue;
    // Non-object entries are skipped; the supplied generator is used when given, else newUid().
    p["uid"] = uid ? uid() : newUid();
    ++given;
  }
  return given;
}

std::map<std::string, Json> priorEntries(const Json& cachedArchives) {
  std::map<std::string, Json> out;
  if (!cachedArchives.is_object()) return out;
  auto keep = [&out](const Json& entry) {
    if (!entry.is_object()) return;
    const std::string key = keyOf(entry);
    if (key == "N:") return;
    // emplace keeps the first entry for each key: within an archive, played history rows before
    // roster entries, and earlier archives in iteration order before later ones.
    out.emplace(key, entry);
  };
  for (const auto& [archiveKey, archive] : cachedArchives.items()) {
    if (!archive.is_object()) continue;
    const Json history = archive.value("history", Json::array());
    if (history.is_array()) {
      for (const Json& match : history)
        for (const Json& row : rowsOf(match))
          if (rowPlayed(row)) keep(row);
    }
    const Json roster = archive.value("roster", Json::array());
    if (roster.is_array())
      for (const Json& p : roster) keep(p);
  }
  return out;
}

std::set<std::string> priorKeys(const Json& cachedArchives) {
  std::set<std::string> keys;
  for (const auto& [key, entry] : priorEntries(cachedArchives)) keys.insert(key);
  return keys;
}

}  // namespace troka::identity
