#pragma once
// The team's roster as one core holds it: the player records (`baseRoster`), kept in sync with the
// team's "roster" document, and their save. The roster subsystem owns one; its modules edit the
// records and call persist(); other subsystems read them through RosterQuery.
//
// Records stay the stored documents ({id, name, firstName, lastName, uid, position, photo,
// licenseNumber…}): a record carries fields other devices' versions wrote, and a save must keep
// them. Typed values come out through RosterQuery.
//
// The revision guard: every local save bumps a local revision; a snapshot from the cache that
// shows neither the save (no pending writes) nor the server's word predates that save and is
// ignored, so a save is never undone by an old cached roster.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/sync/team_sync.h"
#include "roster/positions.h"
#include "roster/roster_query.h"

namespace troka {

class Core;
struct DocSnapshot;

// A roster snapshot from the cache, without pending writes, while a local save is not yet
// confirmed by the server: it predates that save and must not replace it.
inline bool rosterSnapshotIsStale(bool fromCache, bool hasPendingWrites, int confirmedRev,
                                  int localRev) {
  return fromCache && !hasPendingWrites && confirmedRev < localRev;
}

class Roster : public RosterQuery {
 public:
  // Registers the team document "roster" with the core's team sync (the first data waits for it).
  explicit Roster(Core& core);

  // The player records. Editors change them, then call persist().
  Json baseRoster = Json::array();

  // persistRoster(): mirrors the records into the local store and writes the roster document
  // ({players, updatedAt}); `done` gets the outcome (see TeamSync::writeTeamDocument).
  void persist(std::function<void(TeamSync::SaveResult)> done = nullptr);
  // The message a roster save shows.
  std::string saveMessage(const TeamSync::SaveResult& result, const std::string& okText) const;

  // TROKA_POSITIONS.normalize with the labels of every loaded locale.
  std::string normalizePosition(const std::string& value) const;

  int localRev() const { return localRev_; }
  int confirmedRev() const { return confirmedRev_; }

  // The roster this device shows before the cloud answers: its own copy of the team's roster,
  // else the club's default roster. Run at start and when the club or team changes.
  void loadInitial();

  std::vector<RosterPlayer> players() const override;
  std::optional<RosterPlayer> player(int number) const override;

 private:
  std::optional<bool> onSnapshot(const DocSnapshot& snap);

  Core& core_;
  positions::Translations translations_;
  // Where the records come from: only a roster that came from the server (now or in this device's
  // copy) may be written back whole; the club's default never replaces the team's.
  enum class Origin { kNone, kDefault, kServer };
  Origin origin_ = Origin::kNone;
  int localRev_ = 0;
  int confirmedRev_ = 0;
};

}  // namespace troka
