#pragma once
// What the club administration functions share: who may call them, and the commits that change
// member documents and roster entries safely under concurrent requests.
// Thread-safe (the engine serialises commits on the paths they lock).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/member_edit.h"
#include "cloud/roster_entry.h"
#include "cloud/rules.h"

namespace troka::cloud {

inline constexpr char kKeepOneAdmin[] =
    "Le club doit garder au moins un administrateur : nommez d'abord un autre administrateur.";

// The club id of a request: kInvalidArgument "Club manquant." unless it is a usable id.
Result<std::string> requestClubId(const Json& body);
// A member's uid named by `key`: kInvalidArgument "Membre manquant." unless usable in a path.
Result<std::string> requestUserId(const Json& body, const char* key);

// Lets through the operator and the administrators of `clubId` (the demonstration account never):
// kUnauthenticated "Connectez-vous d'abord.", kPermissionDenied "Action réservée à
// l'administrateur du club.".
Status requireClubAdmin(const MemberLookup& lookup, const Caller& caller,
                        const std::string& clubId);

// The wire fields of a document with `changes` made (plain values), and updatedAt set.
Json withChanges(Json wireFields, const FieldChanges& changes, std::int64_t commitTime);
// The club document's wire fields without `uid` among its listed administrators (adminUids,
// adminUid); nullopt when it lists him nowhere.
std::optional<Json> clubWithoutListedAdmin(const Json& clubFields, const std::string& uid);

// Adds to `writes` the club document `club` (read in `current`) without `uid` among its listed
// administrators, when it lists him.
void dropListedAdmin(const CurrentDocuments& current, const std::string& club,
                     const std::string& uid, std::vector<Mutation>& writes);

// Whether `clubId` has an administrator other than `uid`.
Result<bool> hasAnotherAdmin(Engine& engine, const std::string& clubId, const std::string& uid);

// Commits `decide`'s writes together with the club document and the member documents of every
// administrator of `clubId` (and of `uid`, and `extraPaths`), all read and locked, and refuses
// with kFailedPrecondition kKeepOneAdmin when the writes would leave the club without an
// administrator. Two administrators demoting each other at once cannot both succeed.
Result<CommitOutcome> commitKeepingAnAdmin(Engine& engine, const std::string& clubId,
                                           const std::string& uid,
                                           std::vector<std::string> extraPaths,
                                           const DecideWrites& decide);

// Changes the roster entry `link` (found by `identityUid` first) of `clubId` by `change`, inside
// one commit on the roster document, so that a concurrent change to another entry is kept.
// Answers the entry as it was, or nullopt when the roster or the entry does not exist (nothing is
// written then).
Result<std::optional<Json>> changeRosterEntry(Engine& engine, const std::string& clubId,
                                              const PlayerLink& link,
                                              const std::string& identityUid,
                                              const std::function<void(Json&)>& change);

// The roster players the member document `memberFields` (wire form) links in `clubId`, whose
// unscoped player link names the club document's defaultTeamId.
std::vector<PlayerLink> linkedPlayersOf(const std::string& uid, const Json& memberFields,
                                        const std::optional<Document>& club);

// Applies `changes` to every roster entry the member document links (changeRosterEntry each).
Status changeLinkedEntries(Engine& engine, const std::string& clubId, const std::string& uid,
                           const Json& memberFields, const FieldChanges& changes);

// The plain fields of a stored document (an empty object for none).
Json plainOf(const std::optional<Document>& doc);

}  // namespace troka::cloud
