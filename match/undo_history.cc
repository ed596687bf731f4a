#include "match/undo_history.h"

#include <algorithm>

#include "match/match_json.h"

namespace troka::match {

const std::vector<std::string>& snapshotExtraKeys() {
  static const std::vector<std::string> kKeys = {
      "matchLineups", "currentLineupStint", "defSegments", "defSegOpen",    "ourDefense",
      "oppDefense",   "ourSystem",          "oppSystem",   "_possArrow",    "shotDotsHTML",
      "shotDotsOppHTML"};
  return kKeys;
}

MatchState snapshotOf(const MatchState& state) {
  MatchState snapshot = state;
  snapshot.flow = ConsoleFlow{};
  snapshot.selectedPlayerId.reset();
  snapshot.extra = Json::object();
  for (const std::string& key : snapshotExtraKeys()) {
    if (state.extra.is_object() && state.extra.contains(key)) snapshot.extra[key] = state.extra[key];
  }
  for (MatchPlayer& p : snapshot.roster) p.extra.erase("photo");
  return snapshot;
}

void applySnapshot(MatchState& state, const MatchState& snapshot) {
  MatchState next = snapshot;
  // Setup, options and what play does not change stay as they are now.
  next.selectedStarters = state.selectedStarters;
  next.matchSquad = state.matchSquad;
  next.opponentName = state.opponentName;
  next.matchType = state.matchType;
  next.matchLocation = state.matchLocation;
  next.oppRoster = state.oppRoster;
  next.opts = state.opts;
  next.mode = state.mode;
  next.draftKey = state.draftKey;
  next.filmState.oppStarters = state.filmState.oppStarters;
  next.filmState.sourceMatchId = state.filmState.sourceMatchId;
  next.flow = ConsoleFlow{};
  next.extra = state.extra.is_object() ? state.extra : Json::object();
  for (const std::string& key : snapshotExtraKeys()) {
    if (snapshot.extra.is_object() && snapshot.extra.contains(key)) {
      next.extra[key] = snapshot.extra[key];
    } else {
      next.extra.erase(key);
    }
  }
  for (MatchPlayer& p : next.roster) {
    const MatchPlayer* now = findPlayer(state, p.id);
    if (now && now->extra.contains("photo")) p.extra["photo"] = now->extra["photo"];
  }

  // The selection survives while its player is still on court.
  next.selectedPlayerId.reset();
  if (state.selectedPlayerId) {
    const MatchPlayer* p = findPlayer(next, *state.selectedPlayerId);
    if (p && p->onCourt()) next.selectedPlayerId = state.selectedPlayerId;
  }

  // The card order follows who is on court after the step.
  std::vector<int> order;
  for (int id : state.courtOrder) {
    const MatchPlayer* p = findPlayer(next, id);
    if (p && p->onCourt() && std::find(order.begin(), order.end(), id) == order.end()) {
      order.push_back(id);
    }
  }
  std::vector<int> added;
  for (const MatchPlayer& p : next.roster) {
    if (p.onCourt() && std::find(order.begin(), order.end(), p.id) == order.end()) {
      added.push_back(p.id);
    }
  }
  std::sort(added.begin(), added.end());
  order.insert(order.end(), added.begin(), added.end());
  next.courtOrder = std::move(order);

  state = std::move(next);
}

void UndoHistory::pushUndo(MatchState snapshot) {
  if (undo_.size() >= kUndoLimit) undo_.pop_front();
  undo_.push_back(Step{std::move(snapshot), std::nullopt});
}

void UndoHistory::push(MatchState before) {
  pushUndo(snapshotOf(before));
  redo_.clear();
}

bool UndoHistory::undo(MatchState& state) {
  if (undo_.empty()) return false;
  redo_.push_back(snapshotOf(state));
  applySnapshot(state, undo_.back().state);
  undo_.pop_back();
  return true;
}

bool UndoHistory::redo(MatchState& state) {
  if (redo_.empty()) return false;
  pushUndo(snapshotOf(state));
  applySnapshot(state, redo_.back());
  redo_.pop_back();
  return true;
}

void UndoHistory::clear() {
  undo_.clear();
  redo_.clear();
}

std::string UndoHistory::undoStackText(RecordTextCache& records) const {
  std::string out = "[";
  for (const Step& step : undo_) {
    if (!step.text) step.text = matchStateText(step.state, records);
    if (out.size() > 1) out += ',';
    out += *step.text;
  }
  out += ']';
  return out;
}

void UndoHistory::load(const Json& stored) {
  clear();
  if (!stored.is_array()) return;
  const std::size_t skip = stored.size() > kUndoLimit ? stored.size() - kUndoLimit : 0;
  for (std::size_t i = skip; i < stored.size(); ++i) {
    if (stored[i].is_object()) pushUndo(snapshotOf(matchStateFromJson(stored[i])));
  }
}

}  // namespace troka::match
