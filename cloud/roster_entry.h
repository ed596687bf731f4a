#pragma once
// A member's player in his teams' rosters: which roster entries a member document links, the
// change of one entry inside a stored roster, and the erasure of a player's personal fields from
// the roster and the match records when his account is deleted.
//
// The roster document `players` list is rewritten one entry at a time: the other entries keep
// their stored form exactly, so a server change to one player never carries back a stale copy of
// another. Pure functions on wire-form document fields; the caller reads and writes inside one
// commit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "cloud/rules.h"

namespace troka::cloud {

struct PlayerLink {
  std::string teamId;
  std::string playerId;  // jersey number, as text
  bool operator==(const PlayerLink&) const = default;
};

// The roster players a member links: each player membership's number (a membership without one
// takes the top-level playerId); without memberships, the top-level playerId in each team of
// teamIds, or, for an unscoped document, in `defaultTeamId` only — never in every team of the
// club, where the same number is another person.
std::vector<PlayerLink> linkedPlayers(const MemberFacts& member, const std::string& defaultTeamId);

// A roster entry's or match line's number `id` as text ("" without one).
std::string rosterPlayerId(const Json& player);

// Where a member's player is in the plain `players` list: the entry whose `uid` is the member's
// `identityUid` (when he has one), else the entry whose `id` is `playerId`.
std::optional<std::size_t> findRosterEntry(const Json& players, const std::string& identityUid,
                                           const std::string& playerId);

struct ChangedRoster {
  Json fields;  // the roster document's new wire fields
  Json before;  // the entry as it was (plain)
};
// The roster document (wire fields) with the entry findRosterEntry names changed by `change`
// (on its plain form) and `updatedAt` set to `nowMs`; nullopt when there is no such entry.
std::optional<ChangedRoster> rosterWithEntryChanged(const Json& rosterFields,
                                                    const std::string& identityUid,
                                                    const std::string& playerId,
                                                    const std::function<void(Json&)>& change,
                                                    std::int64_t nowMs);

// The name an erased player keeps in the team's records: "Joueur #<number>".
std::string anonymousPlayerName(const std::string& playerId);

// Gives a roster entry or a match line (plain) the name `label` and removes its personal fields
// (first and last names, photo, age, height, weight, birth date, licence and federation sheet
// fields, contact). Number, identity, position, status and statistics stay.
void erasePersonalFields(Json& player, const std::string& label);

// Who a match line must be to be the erased player's: his identity `uid` when both carry one;
// otherwise his number, and his former name unless the line has none (the same number may have
// been worn by someone else in another season).
struct ErasedPlayer {
  std::string playerId;
  std::string uid;
  std::string name;
};
// The match record (wire fields) with the player's lines of `stats` erased under `label`;
// nullopt when no line of his is left to erase.
std::optional<Json> matchWithPlayerErased(const Json& matchFields, const ErasedPlayer& player,
                                          const std::string& label);

}  // namespace troka::cloud
