/*
 * Keeps the console's undo and redo stacks of whole match snapshots, and writes and reads them in
 * a compact stored form. snapshotOf trims a state to what a step needs. applySnapshot puts a
 * snapshot back while keeping setup, options, selection and card order from the current state, and
 * UndoHistory pushes, undoes and redoes through these two. undoStackText writes a record as a bare
 * id when the next newer step, or the live list for the newest step, holds an equal record; load
 * resolves those ids the same way, from the newest step back.
 */
#include "match/undo_history.h"

#include <algorithm>
#include <unordered_map>

#include "match/match_json.h"

namespace troka::match {

const std::vector<std::string>& snapshotExtraKeys() {
  static const std::vector<std::string> kKeys = {"shotDotsHTML", "shotDotsOppHTML"};
  return kKeys;
}

// Console flow, selection and player photos are dropped, and extra keeps only the keys from
// snapshotExtraKeys that are present.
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
  // A non-object extra becomes an empty object so the key writes below act on an object. Each kept
  // key then comes from the snapshot, or is removed when the snapshot lacks it.
  next.extra = state.extra.is_object() ? state.extra : Json::object();
  for (const std::string& key : snapshotExtraKeys()) {
    if (snapshot.extra.is_object() && snapshot.extra.contains(key)) {
      next.extra[key] = snapshot.extra[key];
    } else {
      next.extra.erase(key);
    }
  }
  // Photos, which snapshotOf strips, are taken back from the current player with the same id.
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
  // Example: a current order of [7, 3, 9] with 3, 5, 9 and 12 on court after the step keeps [3,
  // 9], then appends the newcomers sorted by id, giving [3, 9, 5, 12].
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

// A step's cached text is written against the step above it, so the newest step's text goes stale
// once a step is pushed above it.
void UndoHistory::forgetNewestText() {
  if (!undo_.empty()) undo_.back().text.reset();
}

void UndoHistory::pushUndo(MatchState snapshot) {
  forgetNewestText();
  // At kUndoLimit the oldest step is dropped to make room.
  if (undo_.size() >= kUndoLimit) undo_.pop_front();
  undo_.push_back(Step{std::move(snapshot), std::nullopt});
}

void UndoHistory::push(MatchState before) {
  pushUndo(snapshotOf(before));
  // A new action makes the redo stack obsolete; redo calls pushUndo directly so that it keeps its
  // own stack.
  redo_.clear();
}

bool UndoHistory::undo(MatchState& state) {
  if (undo_.empty()) return false;
  // The state being left goes to redo before the undo snapshot is applied, so redo can return to
  // it.
  redo_.push_back(snapshotOf(state));
  applySnapshot(state, undo_.back().state);
  undo_.pop_back();
  forgetNewestText();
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

namespace {

using RecordIndex = std::unordered_map<std::string_view, const ActionRecord*>;

// Keys are views into the records' ids, so the vector must outlive the index; for a repeated id
// the first record wins.
RecordIndex indexOf(const std::vector<ActionRecord>& records) {
  RecordIndex index;
  index.reserve(records.size());
  for (const ActionRecord& r : records) index.emplace(r.id, &r);
  return index;
}

// Example: a head of {"a":1} becomes {"a":1,"currentMatchPbP":[...]}. A record equal to the newer
// record with its id is written as that id string, and any other record as its full cached text.
std::string stepText(const MatchState& step, const RecordIndex& newer, RecordTextCache& records) {
  std::string out = matchStateHead(step).dump();
  out.pop_back();  // the head's closing brace
  // A head with no fields leaves only "{", so no comma is added.
  if (out.size() > 1) out += ',';
  out += "\"currentMatchPbP\":[";
  bool first = true;
  for (const ActionRecord& r : step.currentMatchPbP) {
    if (!first) out += ',';
    first = false;
    const auto same = newer.find(r.id);
    if (same != newer.end() && *same->second == r) {
      out += Json(r.id).dump();
    } else {
      out += records.text(r);
    }
  }
  out += "]}";
  return out;
}

}  // namespace

std::string UndoHistory::undoStackText(const std::vector<ActionRecord>& live,
                                       RecordTextCache& records) const {
  std::vector<const std::string*> texts(undo_.size());
  // From the newest step back: each is written against the one after it.
  std::optional<RecordIndex> newer;
  // Only steps without cached text are rewritten, plus the newest, whose neighbour is the
  // ever-changing live list.
  for (std::size_t i = undo_.size(); i-- > 0;) {
    const Step& step = undo_[i];
    if (!step.text || i + 1 == undo_.size()) {
      if (!newer) newer = indexOf(i + 1 < undo_.size() ? undo_[i + 1].state.currentMatchPbP : live);
      step.text = stepText(step.state, *newer, records);
    }
    texts[i] = &*step.text;
    newer.reset();
  }
  std::string out = "[";
  for (const std::string* text : texts) {
    if (out.size() > 1) out += ',';
    out += *text;
  }
  out += ']';
  return out;
}

void UndoHistory::load(const Json& stored, const std::vector<ActionRecord>& live) {
  clear();
  if (!stored.is_array()) return;
  // Only the newest kUndoLimit entries are read; older ones are skipped.
  const std::size_t skip = stored.size() > kUndoLimit ? stored.size() - kUndoLimit : 0;
  std::vector<MatchState> steps;  // newest first
  steps.reserve(stored.size() - skip);  // each step is read against the one after it, in place
  const std::vector<ActionRecord>* newer = &live;
  for (std::size_t i = stored.size(); i-- > skip;) {
    // A non-object entry stops the read, dropping it and every older entry.
    if (!stored[i].is_object()) break;
    Json head = stored[i];
    const Json pbp = head.value("currentMatchPbP", Json::array());
    head.erase("currentMatchPbP");
    MatchState step = matchStateFromJson(head);
    const RecordIndex index = indexOf(*newer);
    if (pbp.is_array()) {
      for (const Json& r : pbp) {
        if (r.is_string()) {
          // An id with no matching record in the newer list is dropped.
          const auto same = index.find(r.get<std::string>());
          if (same != index.end()) step.currentMatchPbP.push_back(*same->second);
        } else if (r.is_object()) {
          step.currentMatchPbP.push_back(actionRecordFromJson(r));
        }
      }
    }
    steps.push_back(std::move(step));
    newer = &steps.back().currentMatchPbP;
  }
  // Pushed oldest first so the newest ends on top, each trimmed like a live snapshot.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) pushUndo(snapshotOf(*it));
}

}  // namespace troka::match
