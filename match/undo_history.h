#pragma once
// The undo and redo history of a running match: whole-state snapshots, at most kUndoLimit undo
// steps (the oldest dropped first) and an unbounded redo list that every new step empties. A
// snapshot holds what play changes: players and their lines, counters, clock position, the
// play-by-play, assist pairs, the opponent and team-entry figures, and the stored play fields of
// the lineup and defence keepers (stints, segments, schemes, arrow). Not in a snapshot: options,
// mode, setup, court order, selection, console flow, tags, broadcast state. Pure.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "match/match_json.h"
#include "match/match_state.h"

namespace troka::match {

inline constexpr std::size_t kUndoLimit = 10;

// The stored fields of other modules that belong to a snapshot.
const std::vector<std::string>& snapshotExtraKeys();

// The part of `state` an undo step keeps (no photos, no flow, no selection).
MatchState snapshotOf(const MatchState& state);

// Puts a snapshot back: every snapshot part replaced, the rest of `state` kept. The console flow
// is dropped, a selected player who is no longer on court is deselected, and the court order is
// brought in line with who is on court (benched ids dropped, new ones appended ascending).
void applySnapshot(MatchState& state, const MatchState& snapshot);

class UndoHistory {
 public:
  // `saveState`: the state before a recorded action becomes an undo step; redo is emptied.
  void push(MatchState before);
  // Returns false when there is nothing to undo (or redo); else swaps `state` with the step.
  bool undo(MatchState& state);
  bool redo(MatchState& state);
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  std::size_t undoSize() const { return undo_.size(); }
  void clear();

  // The undo steps as stored with the running match (JSON array text, oldest first), each one the
  // running-match record of its state. A record equal to the one with the same id in the next
  // newer step (for the newest step: in `live`, the running match's play-by-play) is written as
  // its id alone, so ten steps of a long match weigh about one play-by-play. The redo list is not
  // stored.
  std::string undoStackText(const std::vector<ActionRecord>& live, RecordTextCache& records) const;
  // Reads stored undo steps (the newest kUndoLimit of them) against the running match's
  // play-by-play; redo starts empty.
  void load(const Json& stored, const std::vector<ActionRecord>& live);

 private:
  struct Step {
    MatchState state;
    mutable std::optional<std::string> text;
  };
  void pushUndo(MatchState snapshot);
  // The newest step's text names records of the running match: it changes with it.
  void forgetNewestText();
  std::deque<Step> undo_;
  std::vector<MatchState> redo_;
};

}  // namespace troka::match
