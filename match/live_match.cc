#include "match/live_match.h"

#include <algorithm>
#include <atomic>

#include "base/log.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "match/clock.h"
#include "match/clock_handover.h"
#include "match/defence.h"
#include "match/systems.h"
#include "match/match_json.h"

namespace troka {

LiveMatch::LiveMatch(Core& core) : core_(core) {
  static std::atomic<std::uint64_t> cores{0};
  clockOwner_ = std::to_string(core_.scheduler().now()) + "-" + std::to_string(++cores);
  core_.bus().on("troka:page-redrawn", [this](const Json&) { drawClockNow(); });
  core_.bus().on("troka:page-gone", [this](const Json&) { flushCloudDraft(); });
}

std::string LiveMatch::ongoingKey() const { return core_.CLUB_CONFIG.clubId + "_ongoing_match"; }

std::string LiveMatch::ownerNow() const { return core_.CLUB_CONFIG.clubId + "\n" + core_.CLUB_CONFIG.teamId; }

bool LiveMatch::ourTeams(const Json& stored) const {
  // A record from before teams were written into it is the club's current team's.
  const auto team = stored.find("_teamId");
  return team == stored.end() || !team->is_string() || team->get<std::string>() == core_.CLUB_CONFIG.teamId;
}

bool LiveMatch::matchInProgress() const {
  if (state_ && loadedFor_ == ownerNow()) return !state_->extra.contains("endedAt") || state_->extra["endedAt"].is_null();
  const Json stored = lsGetJson(core_.store(), ongoingKey());
  return stored.is_object() && ourTeams(stored) && match::startNeedsConfirmation(stored);
}

match::MatchState* LiveMatch::state() {
  // Another club or team chosen on this page: its running match is another one.
  if (loadedFor_ != ownerNow()) {
    state_.reset();
    loaded_ = false;
  }
  if (!state_ && !loaded_) {
    history_.clear();
    loaded_ = true;
    loadedFor_ = ownerNow();
    const Json stored = lsGetJson(core_.store(), ongoingKey());
    if (stored.is_object() && ourTeams(stored) && match::startNeedsConfirmation(stored)) {
      state_ = match::matchStateFromJson(stored);
      state_->extra["_teamId"] = core_.CLUB_CONFIG.teamId;
      Json steps = lsGetJson(core_.store(), ongoingKey() + "_undo");
      if (!steps.is_array()) steps = state_->extra.value("undoStack", Json());
      history_.load(steps, state_->currentMatchPbP);
      state_->extra.erase("undoStack");
      // A match saved by a version without them gets its open stint and defence segment now.
      if (!state_->currentLineupStint) match::openStint(*state_);
      if (!state_->defSegOpen) match::openDefSegment(*state_);
      takeOverClock();
    }
  }
  return state_ ? &*state_ : nullptr;
}

bool LiveMatch::start(match::StartedMatch started) {
  if (!keepOtherTeamsMatch()) return false;
  stopClock();
  state_ = std::move(started.state);
  state_->extra["_teamId"] = core_.CLUB_CONFIG.teamId;
  match::openStint(*state_);
  match::openDefSegment(*state_);
  state_->draftKey = started.draftKey;
  history_.clear();
  loaded_ = true;
  loadedFor_ = ownerNow();
  save();
  writeClockNote();  // a clock another page of this device still runs belonged to the match before
  return true;
}

std::string LiveMatch::translated(const std::string& french) const {
  static const std::pair<const char*, const char*> kKeys[] = {
      {match::kPickPlayerFirst, "alert.pickPlayerFirst"},
      {match::kPickFoulType, "alert.pickFoulType"},
      {match::kPickFoulContext, "alert.pickFoulContext"},
      {match::kPickFouledPlayer, "alert.pickFouledPlayer"},
      {match::kPickFouledOpp, "alert.pickFouledOpp"},
      {match::kPlaceShot, "alert.placeShot"},
      {match::kPlaceOppShot, "alert.placeOppShot"},
      {match::kAndOnePrompt, "x.2f48b21a"},
  };
  for (const auto& [text, key] : kKeys)
    if (french == text) return core_._tkT(key, french);
  return french;
}

match::EventContext LiveMatch::context() const {
  match::EventContext ctx;
  ctx.nowMs = core_.scheduler().now();
  ctx.clubShortName = core_.CLUB_CONFIG.shortName.empty() ? core_.CLUB_CONFIG.name
                                                          : core_.CLUB_CONFIG.shortName;
  ctx.wideScreen = viewportWidth_ >= 768;
  return ctx;
}

match::ConsoleReply LiveMatch::run(const Operation& operation, bool records) {
  match::MatchState* match = state();
  if (!match) return {};
  // The state before the operation is an undo step when the operation says so.
  std::optional<match::MatchState> before;
  if (records) before = match::snapshotOf(*match);
  match::ConsoleReply reply = operation(*match, context());
  if (reply.ok() && reply.undoStep && before) history_.push(std::move(*before));
  if (!reply.ok()) {
    core_.showToast(translated(reply.error), "warning", 2500);
    return reply;
  }
  // What the players on court gained or lost belongs to their lineup's stint too.
  if (reply.plusMinus != 0 && match->currentLineupStint) match->currentLineupStint->pm += reply.plusMinus;
  match::stampContext(*match, reply);
  if (reply.notice) {
    core_.showToast(core_._tkT(reply.notice->key, reply.notice->text, reply.notice->params), "info",
                    reply.notice->ms);
  }
  if (reply.pauseClock) stopClock();
  if (reply.changed && !save()) saveFailed();
  return reply;
}

void LiveMatch::startClock() {
  if (clockTimer_ || !state() || state_->timeInSeconds <= 0) return;
  runClock();
  writeClockNote();
  redrawClock();
}

void LiveMatch::runClock() {
  lastCountAt_ = core_.scheduler().now();
  clockTimer_ = core_.every(std::chrono::seconds(1), [this] {
    if (!state_) return stopClock();
    // Another page of this device took the clock over: it runs and saves the match from now on.
    if (!match::clockStillOurs(lsGetJson(core_.store(), clockNoteKey()), clockOwner_)) {
      core_.cancel(clockTimer_);
      clockTimer_ = 0;
      return redrawClock();
    }
    lastCountAt_ = core_.scheduler().now();
    switch (match::tick(*state_)) {
      case match::Tick::kTicked:
        ++secondsUndrawn_;  // the page counts this one itself
        break;
      case match::Tick::kTickedSave:
        save();
        writeClockNote();
        redrawClock();
        break;
      case match::Tick::kStopped:
        stopClock();
        save();
        break;
    }
  });
}

void LiveMatch::stopClock() {
  if (!clockTimer_) return;
  core_.cancel(clockTimer_);
  clockTimer_ = 0;
  save();
  writeClockNote();
  redrawClock();
}

void LiveMatch::writeClockNote() {
  if (!state_) return;
  trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, clockNoteKey(),
             match::clockNote(clockOwner_, clockRunning(), state_->timeInSeconds,
                              core_.scheduler().now())
                 .dump());
}

// The page was reloaded while the clock ran: the core of the page before still runs it, and has
// not saved its last seconds. They are counted here (time played, the open stint), then this core
// runs the clock and the other one stops.
void LiveMatch::takeOverClock() {
  const auto seconds = match::clockToTakeOver(lsGetJson(core_.store(), clockNoteKey()), clockOwner_,
                                              core_.scheduler().now());
  if (!seconds) return;
  while (state_->timeInSeconds > *seconds && match::tick(*state_) != match::Tick::kStopped) {
  }
  if (state_->timeInSeconds > 0) runClock();  // else it reached 0 meanwhile, and stops there
  writeClockNote();
  save();
  drawClockNow();
}

void LiveMatch::drawClockNow() {
  secondsUndrawn_ = 0;
  drawnPhaseMs_ = clockTimer_ ? static_cast<int>(std::clamp<std::int64_t>(
                                    core_.scheduler().now() - lastCountAt_, 0, 999))
                              : 0;
}

void LiveMatch::redrawClock() {
  drawClockNow();
  if (clockDrawnListener_) clockDrawnListener_();
}

LiveMatch::ClockDrawing LiveMatch::clockDrawing() const {
  if (!state_) return {};
  return {std::max(0, state_->timeInSeconds + secondsUndrawn_), clockRunning(), drawnPhaseMs_};
}

int LiveMatch::drawnTimePlayed(const match::MatchPlayer& player) const {
  const int played = player.stats.timePlayed;
  return player.onCourt() ? std::max(0, played - secondsUndrawn_) : played;
}

bool LiveMatch::save() {
  if (!state_) return false;
  const bool ok = trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, ongoingKey(),
                             match::matchStateText(*state_, savedRecords_));
  if (!ok) log::error("match", "enregistrement du match en cours refusé par le stockage local");
  saveHistorySoon();
  publishSoon();
  return ok;
}

// The undo steps are kept beside the match, written a moment after a burst of taps: every tap
// saves the match itself at once, and a lost step is never a lost action.
void LiveMatch::saveHistorySoon() {
  if (historyTimer_) return;
  historyTimer_ = core_.after(kHistorySaveDelay, [this] {
    historyTimer_ = 0;
    if (!state_) return;
    const std::string key = ongoingKey() + "_undo";
    if (!history_.canUndo()) {
      core_.store().remove(key);
      return;
    }
    if (!trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, key,
                    history_.undoStackText(state_->currentMatchPbP, stepRecords_)))
      log::warn("match", "étapes d'annulation non enregistrées : stockage plein");
  });
}

bool LiveMatch::undo() {
  match::MatchState* match = state();
  if (!match) return false;
  if (!history_.undo(*match)) {
    core_.showToast(core_._tkT("alert.nothingToUndo", "Rien à annuler !"), "warning", 2000);
    return false;
  }
  save();
  return true;
}

bool LiveMatch::redo() {
  match::MatchState* match = state();
  if (!match) return false;
  if (!history_.redo(*match)) {
    core_.showToast(core_._tkT("alert.nothingToRedo", "Rien à rétablir !"), "warning", 2000);
    return false;
  }
  save();
  return true;
}

match::MatchOpts LiveMatch::loadOptions() const {
  const std::string teamKey = trokaTeamKey(core_.CLUB_CONFIG, match::kMatchOptionsTeamKeyName);
  return match::loadMatchOpts(teamKey.empty() ? std::nullopt : core_.store().get(teamKey),
                              core_.store().get(match::kMatchOptionsDeviceKey));
}

void LiveMatch::saveOptions(const match::MatchOpts& opts) {
  const std::string text = match::matchOptsToJson(opts).dump();
  const std::string teamKey = trokaTeamKey(core_.CLUB_CONFIG, match::kMatchOptionsTeamKeyName);
  if (!teamKey.empty()) trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, teamKey, text);
  trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, match::kMatchOptionsDeviceKey, text);
}

}  // namespace troka
