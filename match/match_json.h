#pragma once
// The stored JSON of a running match (the ongoing-match record) and of its parts, with the field
// names every host and older version use. Readers are forgiving: a missing or mistyped counter
// reads as 0, `scoreZOLT` is accepted for `scoreUs`, and every field this version does not know is
// kept and written back as it was. Writing then reading gives the same state.

#include <string>
#include <unordered_map>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

Json statLineToJson(const StatLine& line);
StatLine statLineFromJson(const Json& value);

// All fifteen counters are written; readers of totals ignore the ones they do not use.
Json teamTotalsToJson(const TeamTotals& totals);
TeamTotals teamTotalsFromJson(const Json& value);

Json teamCountersToJson(const TeamCounters& counters);
TeamCounters teamCountersFromJson(const Json& value);

Json oppCoverageToJson(const OppCoverage& coverage);
OppCoverage oppCoverageFromJson(const Json& value);

Json matchPlayerToJson(const MatchPlayer& player);
MatchPlayer matchPlayerFromJson(const Json& value);

Json oppRosterEntryToJson(const OppRosterEntry& entry);
OppRosterEntry oppRosterEntryFromJson(const Json& value);

Json shotPositionToJson(const ShotPosition& position);
ShotPosition shotPositionFromJson(const Json& value);

Json stintToJson(const Stint& stint);
Stint stintFromJson(const Json& value);

// A scheme that is not "man", "zone" or "press" reads as "man".
Json defSegmentToJson(const DefSegment& segment);
DefSegment defSegmentFromJson(const Json& value);

Json actionDataToJson(const ActionData& data);
ActionData actionDataFromJson(const Json& value);

Json actionRecordToJson(const ActionRecord& record);
ActionRecord actionRecordFromJson(const Json& value);

// The ongoing-match record: the setup, counters, clock position, play-by-play, options
// (`_matchOpts`) and the film state (`_filmOpp`, `_usTeam`, `_teamUs`, `_teamOpp`,
// `_oppCoverage`, `_filmOppPlayers`, `_oppStarters`, `_filmPossessions`, `_filmSourceId`). The
// selection and the console flow are not stored.
Json matchStateToJson(const MatchState& state);
// The same without `currentMatchPbP`.
Json matchStateHead(const MatchState& state);
MatchState matchStateFromJson(const Json& value);

// The stored text of each play-by-play record, kept from one save of a running match to the next:
// a record equal to the one last saved is not serialized again. One cache per running match.
class RecordTextCache {
 public:
  const std::string& text(const ActionRecord& record);
  // Forgets the records not asked for since the last call (deleted ones).
  void prune();

 private:
  struct Entry {
    ActionRecord record;
    std::string text;
    bool seen = false;
  };
  std::unordered_map<std::string, Entry> entries_;
};

// The ongoing-match record as JSON text: the fields of matchStateToJson, the play-by-play written
// from the cache. Saving a long match after one more action costs that action, not the match.
std::string matchStateText(const MatchState& state, RecordTextCache& cache);

// A whole number from a stored value: numbers rounded, numeric text read; nullopt otherwise.
std::optional<int> storedInt(const Json& value);

}  // namespace troka::match
