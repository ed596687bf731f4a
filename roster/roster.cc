/*
 * Holds the team's player records in memory and keeps them in step with the team's "roster"
 * document. The constructor gathers each position's label in every built-in locale. It reloads
 * from the device's copy on boot, club activation and team change, and registers onSnapshot with
 * the team sync. loadInitial fills baseRoster from the stored copy or the club's default seeds.
 * onSnapshot replaces it with server data unless a cached snapshot predates an unconfirmed save.
 * persist writes the whole array back, sharing localRev_ and confirmedRev_ with onSnapshot and
 * relying on origin_ to refuse writes before the server has answered.
 */
#include "roster/roster.h"

#include <algorithm>

#include "base/log.h"
#include "core/cloud/cloud.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/i18n/locale_tables.h"
#include "roster/roster_records.h"
#include "roster/identity/identity.h"

namespace troka {
namespace {

// The error persist puts in a refused result; saveMessage recognises it to show its own text
// instead of the sync's generic message.
constexpr const char* kNotLoadedYet = "roster-not-loaded";

// A record without a readable id yields number 0; every other text field goes through
// roster::textOf.
RosterPlayer playerOf(const Json& record) {
  RosterPlayer p;
  p.number = identity::numberOf(record.value("id", Json())).value_or(0);
  p.uid = identity::uidOf(record);
  p.name = roster::textOf(record, "name");
  p.firstName = roster::textOf(record, "firstName");
  p.lastName = roster::textOf(record, "lastName");
  p.position = roster::textOf(record, "position");
  p.licenseNumber = roster::textOf(record, "licenseNumber");
  p.photo = roster::textOf(record, "photo");
  return p;
}

}  // namespace

Roster::Roster(Core& core) : core_(core) {
  // translations_[i] collects the label of position i in each locale code whose built-in table
  // defines that key, so lists can differ in length.
  for (std::size_t i = 0; i < positions::list.size(); ++i) {
    for (std::string_view code : TROKA_I18N::CODES) {
      if (const std::string* label = i18n::builtinLocaleTables().find(code, positions::list[i].key))
        translations_[i].push_back(*label);
    }
  }
  // Each event reloads from the local copy, so switching club or team replaces the previous team's
  // records and resets origin_.
  for (const char* event : {"troka:boot", "troka-club-activated", "troka:team-changed"})
    core_.bus().on(event, [this](const Json&) { loadInitial(); });
  // Metadata changes are requested because onSnapshot's decisions depend on fromCache and
  // hasPendingWrites, not only on the data.
  core_.sync().addTeamDocument({.name = "roster",
                                .includeMetadataChanges = true,
                                .gatesReadiness = true,
                                .onSnapshot = [this](const DocSnapshot& snap) {
                                  return onSnapshot(snap);
                                }});
}

void Roster::loadInitial() {
  // A stored copy is sanitized first; an empty or non-array copy falls through to the club's
  // default seeds.
  Json local = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"));
  if (local.is_array()) roster::sanitizeRoster(local);
  if (local.is_array() && !local.empty()) {
    baseRoster = std::move(local);
    // A non-empty stored copy counts as server data, so persist may write at once without waiting
    // for a snapshot.
    origin_ = Origin::kServer;
  } else {
    baseRoster = Json::array();
    for (const RosterSeed& seed : core_.CLUB_CONFIG.defaultRoster)
      baseRoster.push_back({{"id", seed.id}, {"name", seed.name}});
    // Seeds carry only id and name; kDefault keeps persist refusing while a cloud is configured.
    origin_ = baseRoster.empty() ? Origin::kNone : Origin::kDefault;
  }
  core_.bus().emit("troka:roster-changed");
}

std::string Roster::normalizePosition(const std::string& value) const {
  return positions::normalize(value, translations_);
}

std::optional<bool> Roster::onSnapshot(const DocSnapshot& snap) {
  // True only for an existing document whose "players" field is an array.
  const bool hasPlayers = snap.exists && snap.data.value("players", Json()).is_array();
  // The server's word, even "no roster yet", makes this device's roster the team's.
  if (!snap.fromCache) origin_ = Origin::kServer;
  if (snap.exists) {
    // Example: after two saves localRev_ is 2 while confirmedRev_ is 1; a cached snapshot without
    // pending writes is then ignored and nullopt returned.
    if (rosterSnapshotIsStale(snap.fromCache, snap.hasPendingWrites, confirmedRev_, localRev_)) {
      return std::nullopt;
    }
    // A server snapshot confirms every local save made so far.
    if (!snap.fromCache) confirmedRev_ = localRev_;
    if (hasPlayers) {
      origin_ = Origin::kServer;
      Json players = snap.data["players"];
      // sanitizeRoster returns how many unreadable values it removed; zero logs nothing.
      if (const std::size_t dropped = roster::sanitizeRoster(players))
        log::warn("roster", std::to_string(dropped) + " valeur(s) illisible(s) ignorée(s) dans le roster");
      for (Json& p : players) {
        if (p.is_object() && p.value("position", Json()).is_string()) {
          const std::string code = normalizePosition(p["position"].get<std::string>());
          // Positions are rewritten to their canonical code only when they differ, leaving other
          // fields as stored.
          if (code != p["position"]) p["position"] = code;
        }
      }
      baseRoster = players;
      const bool missingUid = std::any_of(players.begin(), players.end(), [](const Json& p) {
        return p.is_object() && p.value("uid", "").empty();
      });
      const bool staff = core_.currentUserRole == "coach" || core_.currentUserRole == "admin";
      // Staff give the players who have none their stable identity, once, in a transaction so two
      // devices doing it at once do not give one player two identities.
      if (staff && !snap.hasPendingWrites && missingUid && core_.cloud()) {
        // The transaction re-reads the document, so it adds uids to the current server players
        // rather than to this snapshot's copy, and writes nothing when none was missing.
        const std::string path = core_.sync().teamRef("roster").path();
        core_.cloud()->runTransaction(
            [path](Transaction& tx, Done finish) {
              tx.get(path, [&tx, path, finish](Result<DocSnapshot> doc) {
                if (!doc) return finish(doc.error());
                Json players = doc->data.value("players", Json::array());
                roster::sanitizeRoster(players);
                if (identity::ensureRosterUids(players) == 0)
                  return finish(Status::Ok());
                tx.write(Write::set(path, {{"players", players}}, true));
                finish(Status::Ok());
              });
            },
            [](Status s) {
              if (!s) log::warn("roster", "identités du roster non écrites : " + s.error().message);
            });
      }
      // Mirrors the server players into the device's copy that loadInitial reads next time.
      core_.sync().storeTeamJson("roster", players);
      // The logged-in player's current name is stored under clubId + "_my_player_name" and
      // announced.
      if (core_.loggedInPlayerId) {
        for (const Json& p : players) {
          if (p.is_object() && p.value("id", Json()) == *core_.loggedInPlayerId) {
            core_.store().set(core_.CLUB_CONFIG.clubId + "_my_player_name", p.value("name", ""));
            core_.bus().emit("troka:my-player-name");
          }
        }
      }
      core_.bus().emit("troka:roster-changed");
    }
  }
  // A cached snapshot without players yields nullopt; otherwise the result says whether players
  // were present.
  if (snap.fromCache && !hasPlayers) return std::nullopt;
  return hasPlayers;
}

void Roster::persist(std::function<void(TeamSync::SaveResult)> done) {
  // Without the team's roster from the server, writing this one whole could replace newer
  // players: the change stays refused until the server has answered once.
  if (origin_ != Origin::kServer && core_.cloud() && !core_.CLUB_CONFIG.clubId.empty()) {
    // Refusal applies only with a cloud and a club id; without a cloud, saves proceed locally.
    TeamSync::SaveResult refused;
    refused.error = kNotLoadedYet;
    if (done) done(refused);
    return;
  }
  // Each save takes the next revision before writing; taking the max means out-of-order
  // completions never lower confirmedRev_, e.g. rev 5 confirmed before rev 4 leaves 5.
  const int rev = ++localRev_;
  core_.sync().storeTeamJson("roster", baseRoster);
  Json doc = {{"players", baseRoster}, {"updatedAt", core_.scheduler().now()}};
  core_.sync().writeTeamDocument(
      "roster", std::move(doc), [this, rev, done](TeamSync::SaveResult result) {
        if (result.ok) confirmedRev_ = std::max(confirmedRev_, rev);
        if (done) done(result);
      });
}

std::string Roster::saveMessage(const TeamSync::SaveResult& result,
                                const std::string& okText) const {
  // Only a refused save carrying kNotLoadedYet gets this message; all other results use the sync's
  // text.
  if (!result.ok && result.error == kNotLoadedYet) {
    return core_._tkT("roster.notLoadedYet",
                      "L'effectif de l'équipe n'a pas encore été reçu du serveur : modification non "
                      "enregistrée. Reconnecte-toi, puis recommence.");
  }
  return core_.sync().saveMessage(result, okText);
}

std::vector<RosterPlayer> Roster::players() const {
  std::vector<RosterPlayer> out;
  // Records that are not objects are skipped, so the count can be lower than baseRoster's size.
  if (!baseRoster.is_array()) return out;
  for (const Json& record : baseRoster) {
    if (record.is_object()) out.push_back(playerOf(record));
  }
  return out;
}

std::optional<RosterPlayer> Roster::player(int number) const {
  // Looks the record up by jersey number; no match gives nullopt.
  if (const Json* record = roster::findPlayer(baseRoster, number)) return playerOf(*record);
  return std::nullopt;
}

}  // namespace troka
