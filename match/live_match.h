#pragma once
// The match being scored on this device: its state, its options, where it is saved, and the one
// path every console operation takes (run the operation, keep the match saved, redraw what it
// touched). Owned by the match subsystem, one per page core.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/match_status.h"
#include "match/console.h"
#include "match/drafts.h"
#include "match/live_summary.h"
#include "match/match_json.h"
#include "match/match_options.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/undo_history.h"

namespace troka {

class Core;

class LiveMatch : public MatchStatus {
 public:
  explicit LiveMatch(Core& core);
  ~LiveMatch() { *alive_ = false; }
  LiveMatch(const LiveMatch&) = delete;
  LiveMatch& operator=(const LiveMatch&) = delete;

  bool matchInProgress() const override;

  // The running match, read from this device's store the first time it is asked for; null when
  // there is none.
  match::MatchState* state();
  // A new match replaces the running one and is saved at once. False, with nothing changed, when
  // another team's unfinished match in its place could not be set aside.
  bool start(match::StartedMatch started);

  using Operation =
      std::function<match::ConsoleReply(match::MatchState&, const match::EventContext&)>;
  // Runs one recording operation on the running match. A refusal is shown as it is and changes
  // nothing; a change is saved before the reply returns. Nothing happens without a match.
  // `records` false: the operation only opens or fills a view (a selection, a dialog), so no undo
  // step is taken before it.
  match::ConsoleReply run(const Operation& operation, bool records = true);
  match::EventContext context() const;
  // Whether the page is at least 768 px wide (the wide console layouts).
  void setViewportWidth(int width) { viewportWidth_ = width; }
  int viewportWidth() const { return viewportWidth_; }

  // Writes the running match to this device's store; false when the store refused it.
  bool save();

  // The game clock: a one-second tick while running, on the core's timers. It stops by hand, on
  // the automatic pauses the options ask for, at 0, and when another match replaces this one.
  bool clockRunning() const { return clockTimer_ != 0; }
  void startClock();
  void stopClock();
  // The page counts the running clock down itself, from the clock as the core last drew it: the
  // seconds of the running clock go by without changing the drawing. It is taken afresh when the
  // clock starts or stops, at each regular save (every 5 seconds), at 0, when the console is drawn
  // again after a change (`drawClockNow`) and when the page gets everything anew.
  struct ClockDrawing {
    int seconds = 0;  // left in the period
    bool running = false;
    int phaseMs = 0;  // how far the running clock was into its current second (0..999)
  };
  ClockDrawing clockDrawing() const;
  // A player's time played as the drawing's moment saw it.
  int drawnTimePlayed(const match::MatchPlayer& player) const;
  void drawClockNow();
  // Called when the clock's drawing was taken afresh by the clock itself (start, stop, save, 0).
  void onClockDrawn(std::function<void()> listener) { clockDrawnListener_ = std::move(listener); }

  // Undo and redo of the recorded actions: the state goes back (or forward) one step, the match
  // is saved. With nothing to undo (redo) only a message is shown and false returned.
  bool undo();
  bool redo();
  const match::UndoHistory& history() const { return history_; }
  // The running match was put back from elsewhere (the tutorial's copy): its steps are gone.
  void forgetHistory() { history_.clear(); }

  // The team's match options (`loadMatchOpts`), and `saveMatchOpts`: the team key and the device
  // default, failures ignored.
  match::MatchOpts loadOptions() const;
  void saveOptions(const match::MatchOpts& opts);

  // A console message in the page's language (the console speaks French).
  std::string translated(const std::string& french) const;

  // The store key of the running match.
  std::string ongoingKey() const;

  // "Clôturer": the match record goes to the team's history, on this device and to the cloud
  // (queued while offline). At the natural end the running match is gone; before it, the running
  // record stays, marked ended, and can be reopened for an hour — closing it again replaces the
  // same record. When the record could be kept nowhere, nothing changes and `error` says so.
  struct CloseResult {
    bool ok = false;
    std::string error;
    bool natural = false;
    std::int64_t id = 0;
  };
  CloseResult close();
  // The match this page closed last, where its record stands: "none" (no cloud), "pending",
  // "waiting" (for the network), "sent" or "failed".
  struct LastClose {
    std::int64_t id = 0;
    Json record;
    bool savedHere = false;
    std::string cloud;
  };
  const std::optional<LastClose>& lastClose() const { return lastClose_; }
  std::function<void()> lastCloseChanged;  // the cloud answered for it
  // "Sauvegarder la saisie": the running match is set aside under its draft key (on this device,
  // and to the cloud), then is no longer the running one. False, with nothing touched, when it
  // could not be kept.
  bool park();
  // The matches set aside for this club and team, on this device and in the team's cloud
  // (as last fetched), most recently saved first.
  std::vector<match::DraftSummary> drafts() const;
  // Fetches the team's cloud drafts (at most once a minute unless `force`); `changed` runs when
  // the list may differ. False when nothing was asked of the cloud.
  bool refreshCloudDrafts(bool force, std::function<void()> changed);
  bool cloudDraftsLoading() const { return cloudDraftsLoading_; }
  // Brings a draft known only to the cloud onto this device; `done(false)` when it is nowhere
  // readable. Runs `done` at once when this device has it.
  void fetchDraft(const std::string& key, std::function<void(bool)> done);
  // Makes a draft the running match again (the running one must have been set aside first);
  // the number of its actions, or nullopt when the draft is unreadable or the store refuses it.
  std::optional<int> openDraft(const std::string& key);
  // Forgets a draft here and in the cloud (the running match too when it is that draft).
  void dropDraft(const std::string& key);
  // Whether the running match is worth setting aside: an opponent named or an action recorded.
  bool displayable();

  // A match closed before its end, still within the hour: its opponent; nullopt when none.
  std::optional<std::string> endedEarlyOpponent() const;
  // Reopens it: the running match again, its record to be replaced at the next close.
  bool reopenEndedEarly();

 private:
  Core& core_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for cloud answers
  std::optional<match::MatchState> state_;
  std::vector<match::DraftSummary> cloudDrafts_;
  std::optional<LastClose> lastClose_;
  std::int64_t cloudDraftsAt_ = 0;
  bool cloudDraftsLoading_ = false;
  match::RecordTextCache savedRecords_;  // the play-by-play as last saved
  match::UndoHistory history_;           // saved with the match (the undo steps only)
  match::RecordTextCache stepRecords_;   // the play-by-play of the undo steps as last saved
  bool loaded_ = false;
  std::string loadedFor_;  // the club and team whose running match this is
  int viewportWidth_ = 1024;
  std::uint64_t clockTimer_ = 0;
  std::int64_t lastCountAt_ = 0;  // when the running clock started or last counted a second
  // This core's name in the note of the running clock (match/clock_handover.h).
  std::string clockOwner_;
  std::string clockNoteKey() const { return ongoingKey() + "_clock"; }
  void writeClockNote();
  void runClock();
  void takeOverClock();
  int secondsUndrawn_ = 0;        // counted since the drawing was taken
  int drawnPhaseMs_ = 0;
  static constexpr std::chrono::milliseconds kHistorySaveDelay{1000};
  std::uint64_t historyTimer_ = 0;
  void saveHistorySoon();
  // What followers see: the live summary (at most one per 1.5 s), the score notifications and the
  // cloud copy of the draft (at most one per 20 s). Nothing once the match is closed or set aside.
  static constexpr std::chrono::milliseconds kPublishDelay{1500};
  static constexpr std::int64_t kCloudDraftEveryMs = 20'000;
  std::uint64_t publishTimer_ = 0;
  std::int64_t cloudDraftAt_ = 0;
  std::uint64_t cloudDraftTimer_ = 0;
  bool cloudDraftOwed_ = false;  // the match changed since its cloud copy
  // Sends the cloud copy now when one is owed (the page went away, or the 20 s passed).
  void flushCloudDraft();
  match::NotifiedScore notified_;
  void publishSoon();
  // The device refused to save the running match.
  void saveFailed();
  bool localFullSaid_ = false;  // once per run while the server's copy holds
  void publishNow();
  void notifyScore(const match::MatchState& s);
  void mirrorDraftToCloud(const match::MatchState& s);
  // Stops publishing the match that ends here; `discarded` also takes its summary down.
  void unpublish(bool discarded);
  void eraseDraftCopies(const std::string& key);
  // The running match as a draft keeps it: its record, with the club and team it belongs to.
  Json draftRecord(const match::MatchState& s) const;
  // The running match is kept per club on the device; the team it belongs to is written in it.
  std::string ownerNow() const;
  bool ourTeams(const Json& stored) const;
  // Before this team's new match takes the club's place: another team's unfinished match there
  // is set aside among the drafts, never written over.
  bool keepOtherTeamsMatch();
  // Players' records and milestones reached in a match just closed, for the notifications.
  void announceMilestones(const Json& record, const Json& historyBefore);
  // The calendar's match this one was set up from leaves the upcoming matches.
  void dropPlannedMatch();
  // The team's cloud copy of a draft, unless it is too large.
  void writeCloudDraft(const std::string& key, const std::string& text, const match::DraftSummary& summary);
  std::function<void()> clockDrawnListener_;
  void redrawClock();
};

}  // namespace troka
