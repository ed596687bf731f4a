// The close of the running match and the reopening of a match closed before its end.

#include <cstdio>
#include <ctime>

#include "base/log.h"
#include "core/club/season.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/sync/team_sync.h"
#include "match/live_match.h"
#include "match/match_record.h"
#include "stats/milestones.h"
#include "wire/value.h"

namespace troka {

namespace {

// How long a match closed before its natural end can still be reopened. It is 3 600 000 ms, one
// hour, compared against the scheduler's millisecond times.
constexpr std::int64_t kEndedEarlyKeptMs = 3'600'000;

// Gives true only when the stored ongoing match is an object with a numeric endedAt less than an
// hour before now. A missing key, a non-object or a non-number endedAt all give false. Example:
// with endedAt 1 000 000 and now 4 500 000 the gap is 3 500 000, so it is still reopenable; at now
// 4 600 000 it no longer is.
bool endedWithinTheHour(const Json& stored, std::int64_t now) {
  if (!stored.is_object()) return false;
  const Json ended = stored.value("endedAt", Json());
  return ended.is_number() && now - ended.get<std::int64_t>() < kEndedEarlyKeptMs;
}

}  // namespace

// Builds the record from a finished copy, writes it to the local history and queues it to the
// cloud, then tears down the live state. It fails only when there is no match, or when neither the
// local write nor the cloud queue happened; in both cases the match state is not cleared.
LiveMatch::CloseResult LiveMatch::close() {
  CloseResult result;
  match::MatchState* running = state();
  if (!running) {
    result.error = core_._tkT("match.noMatch", "Aucun match en cours.");
    return result;
  }
  stopClock();
  const std::int64_t now = core_.scheduler().now();

  // The record is built from a copy: a failed close leaves the running match as it was.
  match::MatchState finished = *running;
  match::finishPlay(finished);
  match::RecordIdentity identity;
  // The id reuses finalMatchId left by an earlier early close, so a reopened match replaces its
  // own record. Failing that it takes the film's source match id, and failing that the current
  // time in ms.
  const Json earlier = running->extra.value("finalMatchId", Json());
  identity.id = earlier.is_number() ? earlier.get<std::int64_t>()
                : finished.filmState.sourceMatchId.is_number() ? finished.filmState.sourceMatchId.get<std::int64_t>()
                                                               : now;
  // The date and time given at the setup ("2025-03-08T20:30"), else now on this device's clock.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  const std::string given = running->extra.value("matchDateTime", std::string());
  // All five fields must parse and pass the range checks, or the whole date falls back to the
  // device's local time. Example: "2025-03-08T20:30" gives 2025, 3, 8, 20, 30; "2025-13-01T10:00"
  // fails the month check and falls back.
  if (std::sscanf(given.c_str(), "%4d-%2d-%2dT%2d:%2d", &year, &month, &day, &hour, &minute) != 5 ||
      month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) {
    // now is in milliseconds and time_t wants seconds. tm_year counts from 1900 and tm_mon from 0,
    // hence the offsets below.
    const std::time_t seconds = static_cast<std::time_t>(now / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    hour = local.tm_hour, minute = local.tm_min;
  }
  identity.date = match::recordDate(year, month, day, hour, minute);
  // The season is derived from the same year and month as the record's date, so it follows the
  // setup date when one was given.
  identity.season = seasonOfYearMonth(year, month);
  identity.opponent = finished.opponentName;
  const Json record = match::buildMatchRecord(finished, identity);

  // On this device: the team's history, an earlier record of the same match replaced.
  const std::string historyKey = trokaTeamKey(core_.CLUB_CONFIG, "history");
  // Snapshot taken before the record is added; announceMilestones later compares it with the new
  // record.
  const Json historyBefore = lsGetJson(core_.store(), historyKey);
  // withRecord works on a fresh read of the history. savedHere only says whether the store
  // accepted the write.
  const bool savedHere = trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, historyKey,
                                    match::withRecord(lsGetJson(core_.store(), historyKey), record).dump());
  // To the cloud: queued on the device until the service has it, across restarts.
  bool queued = false;
  // Read at close time only to label the cloud status as pending or waiting.
  const bool online = core_.cloud() && core_.cloud()->online();
  // The commit is handed over even when offline, as long as a cloud exists and the team ref is not
  // inert. queued then means handed to the cloud layer, not delivered.
  if (core_.cloud() && !core_.sync().teamRef().inert()) {
    const std::string path = core_.sync().teamRef("history").child("matches").child(std::to_string(identity.id)).path();
    core_.cloud()->commit(
        {Write::set(path, record), Write::set(core_.sync().teamRef("live_match").path(), {{"isLive", false}}, true)},
        [this, alive = alive_, id = identity.id](Status status) {
          // alive_ is shared with the callback, so nothing runs once this LiveMatch is gone.
          // lastClose_ is updated only while it still describes this id, since a later close may
          // have replaced it.
          if (!*alive) return;
          if (lastClose_ && lastClose_->id == id) {
            lastClose_->cloud = status.ok() ? "sent" : "failed";
            if (lastCloseChanged) lastCloseChanged();
          }
          if (status.ok()) return;
          log::warn("match", "fiche du match refusée par le serveur : " + status.error().message);
          core_.showToast(core_._tkT("alert.savedLocallyOnly",
                                     "Attention : Le match est sauvegardé sur cet appareil, mais l'envoi vers le "
                                     "serveur a échoué. Vérifiez votre connexion."),
                          "warning", 6000);
        });
    queued = true;
  }
  // Fails only when both paths failed. Returning here comes before any state is cleared, so the
  // entry stays open to retry.
  if (!savedHere && !queued) {
    result.error = core_._tkT("live.closeFailed",
                              "La clôture a échoué : le match n'est PAS enregistré. Rien n'est perdu — la saisie "
                              "est toujours là. Réessaie, ou sauvegarde la saisie.");
    return result;
  }
  if (!savedHere) log::warn("match", "historique local non écrit ; la fiche part au serveur");

  result.ok = true;
  result.id = identity.id;
  // The cloud status is "none" when nothing was queued, "pending" if online at close time, and
  // "waiting" otherwise. The commit callback later turns it into "sent" or "failed".
  lastClose_ = LastClose{identity.id, record, savedHere, !queued ? "none" : online ? "pending" : "waiting"};
  unpublish(false);  // the batch above says it is over; nothing may say otherwise after it
  // Now that a record exists, the match's draft copies go: local, index and cloud.
  eraseDraftCopies(running->draftKey);
  announceMilestones(record, historyBefore);
  dropPlannedMatch();
  // Read from the running state, not the finished copy. A natural end drops the ongoing key; any
  // other end keeps it, marked, for reopening.
  result.natural = match::naturalEnd(*running);
  if (result.natural) {
    core_.store().remove(ongoingKey());
    core_.store().remove(ongoingKey() + "_undo");
  } else {
    // Kept for an hour, to be reopened if the close came too early.
    Json ended = match::matchStateToJson(*running);
    // endedAt makes endedWithinTheHour accept this entry and makes the publish functions skip it.
    // The final fields let the coach see which match would be reopened.
    ended["endedAt"] = now;
    ended["finalMatchId"] = identity.id;
    ended["finalScoreUs"] = running->scoreUs;
    ended["finalScoreOpp"] = running->scoreOpp;
    ended["finalOpponent"] = running->opponentName;
    trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, ongoingKey(), ended.dump());
    core_.store().remove(ongoingKey() + "_undo");
  }
  core_.store().remove(clockNoteKey());
  // The live state is cleared last, after everything above has read running. Listeners are then
  // told the history changed.
  state_.reset();
  history_.clear();
  core_.bus().emit("troka:history-changed");
  return result;
}

// Collects this season's earlier matches from the snapshot, leaving out any entry with the same
// id, which is the record being replaced. It then loads the archives and writes each milestone
// found under milestone_triggers/events. It does nothing offline or without a team.
void LiveMatch::announceMilestones(const Json& record, const Json& historyBefore) {
  // Only with the server at hand: the notifications are its job.
  if (!core_.cloud() || !core_.cloud()->online() || core_.sync().teamRef().inert()) return;
  Json season = Json::array();
  if (historyBefore.is_array())
    for (const Json& m : historyBefore)
      if (m.is_object() && m.value("season", Json()) == record.value("season", Json()) &&
          m.value("id", Json()) != record.value("id", Json()))
        season.push_back(m);
  const CloudRef events = core_.sync().teamRef("milestone_triggers").child("events");
  // record, season and events are captured by value, because the load answers after close() has
  // returned.
  core_.sync().loadArchivesIntoCache([this, alive = alive_, record, season, events] {
    if (!*alive) return;
    Json archived = Json::array();
    for (const auto& [key, archive] : core_.cachedArchives.items()) {
      const Json history = archive.is_object() ? archive.value("history", Json::array()) : Json::array();
      if (history.is_array())
        for (const Json& m : history) archived.push_back(m);
    }
    const std::vector<stats::MilestoneEvent> found = stats::milestonesOf(record, season, archived);
    const std::string opponent = record.value("opponent", std::string());
    const std::string createdAt = cloud::formatTimestamp(core_.scheduler().now() * 1000);
    // The id is the JSON dump of the record's id, so numeric id 42 gives event keys "42-0", "42-1"
    // and so on.
    const std::string id = record.value("id", Json()).dump();
    for (std::size_t i = 0; i < found.size(); ++i)  // one after the other, a failure ignored
      events.child(id + "-" + std::to_string(i)).set(stats::milestoneEventToJson(found[i], opponent, createdAt),
                                                     [](Status) {});
  });
}

// Looks up the calendar entry whose id matches the stored planned id, comparing as text: a string
// as is, a number through dump, null as empty. The calendar is stored and synced only when an
// entry was actually removed. The key itself is removed whenever it was present.
void LiveMatch::dropPlannedMatch() {
  // The match came from the calendar: it is played now, no longer to come.
  const std::string key = core_.CLUB_CONFIG.clubId + "_planned_match_id";
  const std::optional<std::string> planned = core_.store().get(key);
  if (!planned) return;
  Json& upcoming = core_.upcomingMatches;
  if (upcoming.is_array()) {
    Json kept = Json::array();
    for (const Json& m : upcoming) {
      const Json id = m.is_object() ? m.value("id", Json()) : Json();
      const std::string text = id.is_string() ? id.get<std::string>() : id.is_null() ? "" : id.dump();
      if (text != *planned) kept.push_back(m);
    }
    if (kept.size() != upcoming.size()) {
      upcoming = std::move(kept);
      core_.sync().storeTeamJson("calendar", upcoming);
      core_.sync().saveToCloud();
    }
  }
  core_.store().remove(key);
}

// Used to offer a reopen. It prefers finalOpponent over opponentName and gives an empty name if
// neither exists.
std::optional<std::string> LiveMatch::endedEarlyOpponent() const {
  const Json stored = lsGetJson(core_.store(), ongoingKey());
  if (!endedWithinTheHour(stored, core_.scheduler().now())) return std::nullopt;
  return stored.value("finalOpponent", stored.value("opponentName", std::string()));
}

// Erases endedAt so the entry reads as a running match again, rewrites it, then forces a reload
// through state() by resetting state_ and loaded_. It returns false when the hour has passed, the
// write fails, or the reload yields no match.
bool LiveMatch::reopenEndedEarly() {
  Json stored = lsGetJson(core_.store(), ongoingKey());
  if (!endedWithinTheHour(stored, core_.scheduler().now())) return false;
  stored.erase("endedAt");  // `finalMatchId` stays: the next close replaces that record
  if (!trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, ongoingKey(), stored.dump())) return false;
  state_.reset();
  loaded_ = false;
  return state() != nullptr;
}

}  // namespace troka
