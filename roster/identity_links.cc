/*
 * Links archived-season entries to current roster players. forEachEntry walks an archive's match
 * statistics lines, then its roster entries. collectArchivedEntries folds these into one entry per
 * name and number for each season, counting appearances and keeping the first uid and licence
 * seen. buildIdentityLinks asks sameIdentity which roster players own each entry: an entry with no
 * owner becomes an orphan, one with several becomes a clash, and owned entries form per-player,
 * per-season links. engraveArchive changes an archive in place, stamping only rows that have
 * exactly one owner among the checked players.
 */
#include "roster/identity_links.h"

#include <algorithm>
#include <map>

#include "roster/roster_records.h"
#include "roster/identity/identity.h"

namespace troka::roster {
namespace {

// The key combines name and number, so one name worn under two numbers gives two entries, for
// example "Leo Martin|7" and "Leo Martin|17".
std::string entryKey(const Json& row) { return textOf(row, "name") + "|" + textOf(row, "id"); }

// The statistics lines of an archived season, then its roster entries: `visit(entry, isLine)`.
template <typename Archive, typename Visit>
void forEachEntry(Archive& archive, Visit visit) {
  // A non-object archive, missing or non-array fields, and non-object rows are all skipped without
  // error.
  if (!archive.is_object()) return;
  if (archive.contains("history") && archive["history"].is_array()) {
    for (auto& match : archive["history"]) {
      if (!match.is_object() || !match.contains("stats") || !match["stats"].is_array()) continue;
      for (auto& row : match["stats"])
        if (row.is_object()) visit(row, true);
    }
  }
  if (archive.contains("roster") && archive["roster"].is_array()) {
    for (auto& entry : archive["roster"])
      if (entry.is_object()) visit(entry, false);
  }
}

// The roster players who are the same person as `entry`.
std::vector<const Json*> ownersOf(const Json& entry, const Json& roster,
                                  const std::set<std::string>& ambiguous) {
  std::vector<const Json*> owners;
  if (!roster.is_array()) return owners;
  for (const Json& player : roster) {
    if (player.is_object() && identity::sameIdentity(entry, player, ambiguous))
      owners.push_back(&player);
  }
  return owners;
}

}  // namespace

std::vector<SeasonEntries> collectArchivedEntries(const Json& cachedArchives) {
  std::vector<SeasonEntries> seasons;
  if (!cachedArchives.is_object()) return seasons;
  for (const auto& [key, archive] : cachedArchives.items()) {  // keys come sorted
    SeasonEntries season{key, key, {}};
    if (archive.is_object() && archive.contains("seasonName") && archive["seasonName"].is_string())
      season.seasonName = archive["seasonName"].get<std::string>();
    std::map<std::string, std::size_t> index;
    forEachEntry(archive, [&](const Json& row, bool isLine) {
      const std::string k = entryKey(row);
      // try_emplace stores the position of a new key and leaves an existing one alone, so later
      // rows update the entry the first row created.
      auto [it, added] = index.try_emplace(k, season.entries.size());
      if (added) {
        // Name, id (null when absent) and first and last names come from the first row under the
        // key only.
        Json entry = {{"name", textOf(row, "name")}, {"id", row.value("id", Json())}};
        for (const char* field : {"firstName", "lastName"})
          if (row.contains(field)) entry[field] = row[field];
        // engraved starts true and is cleared by any row under the key that lacks a uid. For
        // example, a roster entry with a uid plus a stats line without one give false.
        season.entries.push_back({k, std::move(entry), 0, true});
      }
      ArchivedEntry& e = season.entries[it->second];
      // Only statistics lines count as appearances; roster entries do not.
      if (isLine) ++e.appearances;
      const std::string uid = identity::uidOf(row);
      if (uid.empty()) e.engraved = false;
      else if (identity::uidOf(e.entry).empty()) e.entry["uid"] = uid;
      const std::string licence = identity::licenseOf(row);
      if (!licence.empty() && identity::licenseOf(e.entry).empty()) e.entry["licenseNumber"] = licence;
    });
    seasons.push_back(std::move(season));
  }
  return seasons;
}

IdentityLinks buildIdentityLinks(const Json& cachedArchives, const Json& roster,
                                 const std::set<std::string>& ambiguous) {
  IdentityLinks result;
  std::vector<const Json*> players;
  if (roster.is_array())
    for (const Json& p : roster)
      if (p.is_object()) players.push_back(&p);
  // Slots are keyed by address in the roster. ownersOf returns pointers into the same roster
  // array, so each owner finds its slot.
  std::map<const Json*, std::size_t> slot;
  for (const Json* p : players) {
    slot[p] = result.players.size();
    result.players.push_back({*p, {}});
  }

  for (const SeasonEntries& season : collectArchivedEntries(cachedArchives)) {
    // One link per player per season merges every entry he owns. Keying by slot keeps each
    // season's links in roster order.
    std::map<std::size_t, SeasonLink> links;  // player slot → his link in this season
    for (const ArchivedEntry& e : season.entries) {
      const std::vector<const Json*> owners = ownersOf(e.entry, roster, ambiguous);
      if (owners.empty()) {
        result.orphans.push_back({season.season, season.seasonName, e.entry, {}});
        continue;
      }
      // A clashed entry is still linked to each of its owners, but every one of those links is
      // marked clashed.
      if (owners.size() > 1) {
        ArchivedClaim clash{season.season, season.seasonName, e.entry, {}};
        for (const Json* o : owners) clash.owners.push_back(textOf(*o, "name"));
        result.clashes.push_back(std::move(clash));
      }
      for (const Json* o : owners) {
        auto [it, added] = links.try_emplace(slot[o]);
        SeasonLink& link = it->second;
        if (added) {
          link.season = season.season;
          link.seasonName = season.seasonName;
          link.engraved = true;
        }
        const std::string number = textOf(e.entry, "id");
        if (std::find(link.numbers.begin(), link.numbers.end(), number) == link.numbers.end())
          link.numbers.push_back(number);
        // The link counts as engraved only if every entry merged into it is engraved.
        link.engraved = link.engraved && e.engraved;
        link.clashed = link.clashed || owners.size() > 1;
      }
    }
    // Links are appended after each season, so each player's links follow season key order.
    for (auto& [index, link] : links) result.players[index].links.push_back(std::move(link));
  }
  for (const PlayerLinks& p : result.players)
    if (!p.links.empty()) ++result.linkedPlayers;
  return result;
}

int engraveArchive(Json& archive, const std::set<std::string>& checkedUids, const Json& roster,
                   const std::set<std::string>& ambiguous) {
  int stamped = 0;
  forEachEntry(archive, [&](Json& row, bool) {
    // A uid already present is never overwritten.
    if (!identity::uidOf(row).empty()) return;
    const std::vector<const Json*> owners = ownersOf(row, roster, ambiguous);
    // Rows with no owner and clashed rows are both skipped.
    if (owners.size() != 1) return;
    const std::string uid = identity::uidOf(*owners[0]);
    if (uid.empty() || !checkedUids.count(uid)) return;
    row["uid"] = uid;
    // licenseNumber is tried first, then license; a licence is added only when the row has none.
    std::string licence = textOf(*owners[0], "licenseNumber");
    if (licence.empty()) licence = textOf(*owners[0], "license");
    if (identity::licenseOf(row).empty() && !licence.empty()) row["licenseNumber"] = licence;
    ++stamped;
  });
  return stamped;
}

}  // namespace troka::roster
