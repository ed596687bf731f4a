#pragma once
// What the administrators' and the members' own edits change on a member document
// clubs/{clubId}/users/{uid} and on the roster entry of the player it links, worked out from a
// request and the stored document. Pure functions on plain JSON; the caller reads and writes.
//
// The member document keeps two forms of a member's teams: `memberships` [{teamId, role,
// playerId}] and the older top-level `teamIds`, `playerId` and `role`. An edit writes both, so
// that whichever a reader takes says the same: teamIds = the memberships' teams, playerId = the
// first player membership's number (absent without one), and role = "admin" for an
// administrator, else "coach" when any membership coaches, else "player".

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

// Fields to set and fields to remove on one document (plain values).
struct FieldChanges {
  Json set = Json::object();
  std::vector<std::string> erase;
  bool empty() const { return set.empty() && erase.empty(); }
  // `fields` (plain) with the changes made.
  Json appliedTo(Json fields) const;
};

// An administrator's edit of a member (updateMember).
struct MemberEdit {
  FieldChanges member;
  // The player fields mirrored onto the roster entry the edited document links (name,
  // firstName, lastName and, when the request gives them, licenseNumber, height, position).
  FieldChanges roster;
  std::set<std::string> teams;  // every team the memberships name, to check they exist
};

// Checks an updateMember request against the stored member document `current` (plain):
//   role "player" | "coach" | "admin"; firstName, lastName (required, 60 characters),
//   birthDate (required, YYYY-MM-DD), displayName (80 characters; "first last" when empty);
//   then either `memberships` [{teamId, role "player"|"coach", playerId?}] (rows without team or
//   role skipped, repeats dropped, at least one left) with playerId, ffbbLicense, height,
//   position for the player rows and subRole for the coach rows; or the single-role fields —
//   player: playerId (required), teamId (required), ffbbLicense, height, position; coach:
//   teamIds (at least one), subRole; admin: clubRole (an administrator's coach memberships are
//   kept, his player link dropped).
// kInvalidArgument with the French message of the first fault ("Prénom requis.", "Ajoutez au
// moins une appartenance (équipe + rôle).", "Sélectionnez un joueur du roster.",
// "Sélectionnez au moins une équipe.", "Rôle invalide : player, coach ou admin.", …).
Result<MemberEdit> memberEditFromRequest(const Json& body, const Json& current);

// The changes that give the stored member `current` the club role `newRole` ("player", "coach"
// or "admin"): the top-level role, and memberships of a higher role brought down to it (an
// administrator made coach coaches where he administered; a player plays everywhere).
FieldChanges roleChange(const Json& current, const std::string& newRole);

// A member's edit of his own profile (updateMyProfile).
struct ProfileEdit {
  FieldChanges member;        // displayName, photoURL
  FieldChanges playerMember;  // age, position, height, weight: on the document of a linked player
  FieldChanges roster;        // the linked player's roster entry: those, photo, name
};

// Where a photo may come from: download addresses of this service's `bucket` for objects under
// roster_photos/{clubId}/, or an image data address (PNG, JPEG or WebP) of at most
// kMaxPhotoDataChars characters.
inline constexpr std::size_t kMaxPhotoDataChars = 300 * 1024;
// The object path a download address of `bucket` names ("" when it is not one).
std::string storageObjectOfAddress(const std::string& address, const std::string& bucket);
bool acceptablePhoto(const std::string& photo, const std::string& clubId,
                     const std::string& bucket);

// Checks an updateMyProfile request {clubId, displayName?, age?, position?, height?, weight?,
// photo?}: displayName at most 80 characters; age 0 to 99; height 100 to 250 cm; weight 20 to
// 250 kg; position one of the five; photo as acceptablePhoto (null removes it). A request that
// names a field only administrators change (role, memberships, teamIds, playerId, identityUid,
// subRole, clubRole, email…) is refused whole: kPermissionDenied "Ce champ ne se modifie pas
// depuis le profil : <field>.". Other faults kInvalidArgument.
Result<ProfileEdit> profileEditFromRequest(const Json& body, const std::string& clubId,
                                           const std::string& bucket);

}  // namespace troka::cloud
