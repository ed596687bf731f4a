#pragma once
// Who may read and write which document. The member document clubs/{clubId}/users/{uid} decides:
//   - the operator's administrator token may do everything;
//   - anyone, signed in or not, may read live_broadcasts/{key};
//   - invitations (clubs/{c}/invites/*) are read and written by club admins only: the invited
//     person, who has no account yet, checks a link through the checkInvite function
//     (invite_functions.h), which tells no more than the sign-up form needs;
//   - a club admin (top-level role "admin", a membership with role "admin", or listed in the club
//     document's adminUids/adminUid) manages the club: club document, teams, members, invitations,
//     archives;
//   - a member reads the club document, the member list and the teams; a team's data is read by
//     the members of that team (membership, teamIds, or, with neither, every team of the club),
//     except that a player reads only the conversations he takes part in (message_rules.h);
//   - staff of a team (coach or admin there) write its documents, except archives (admins; a
//     coach may only give licence numbers to archived entries without one, while engraving
//     identities stays the administrators') and what only the server writes (milestones_sent,
//     match_reminders_sent);
//   - a player writes only his own entries: chat messages, push subscriptions, his own wellness,
//     summer check-in and load records (players/{his playerId});
//   - the team's announcements and conversations follow their own rules (message_rules.h): staff
//     publish and moderate, a player writes only his read marks, answers, comments and messages
//     (on a convocation only his own answer — the replies carrying his playerId — and only when
//     he is convened), and every text written is bounded;
//   - on his own member document a member may change only profile fields, never role,
//     memberships, teamIds, clubId, clubKey, playerId or identityUid;
//   - the demonstration role "demo" reads like a player and writes nothing, in the demonstration
//     clubs as anywhere else (its password is shared with every visitor of the demonstration);
//   - a user reads his own club index user_clubs/{uid}/clubs/*; club admins write its entries;
//   - live_broadcasts/{key} is written by staff of the team named in the document;
//   - nobody reads or writes another club, and everything not listed is refused.
// Pure: the facts about members come in through MemberFacts.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "cloud/functions.h"
#include "wire/query.h"

namespace troka::cloud {

enum class Operation { kGet, kList, kCreate, kUpdate, kDelete };

// What one member document and the club document say about one uid in one club.
struct MemberFacts {
  bool exists = false;
  std::string role;  // top level
  struct Membership {
    std::string teamId;
    std::string role;
    std::string playerId;
  };
  std::vector<Membership> memberships;
  std::vector<std::string> teamIds;
  // Whether the document scopes the member to teams (a memberships or teamIds list, even an
  // empty one). An unscoped member, as older documents are, belongs to every team of the club;
  // a scoped one only to the teams listed, so a member whose last team was taken off belongs to
  // none.
  bool scoped = false;
  std::string playerId;
  bool listedAdmin = false;  // uid in the club document's adminUids / adminUid

  // Reads a member document's fields (wire form); `clubFields` is the club document's.
  static MemberFacts fromDocuments(const std::string& uid, const Json* memberFields,
                                   const Json* clubFields);
  bool clubAdmin() const;
  // The member's role in `teamId` ("" when he has none there).
  std::string teamRole(const std::string& teamId) const;
  // Whether the member is staff of `teamId`: a club administrator, or the team's coach or admin.
  // The demonstration account never is.
  bool teamStaff(const std::string& teamId) const;
  // The roster player linked to the member in `teamId` ("" when none).
  std::string teamPlayerId(const std::string& teamId) const;
};

// Facts about `uid` in `clubId`, read on demand by the caller of checkAccess.
using MemberLookup = std::function<MemberFacts(const std::string& clubId, const std::string& uid)>;

struct AccessRequest {
  Caller caller;
  std::string path;  // document path; for kList, the collection path
  Operation operation = Operation::kGet;
  const Json* before = nullptr;  // stored fields for kGet / kUpdate / kDelete (null when absent)
  const Json* after = nullptr;   // resulting fields for kCreate / kUpdate
  const Query* query = nullptr;  // kList: the query whose filters bound what is listed
};

// True when the request is allowed.
bool checkAccess(const AccessRequest& request, const MemberLookup& lookup);

// A member's contact details and licence (e-mail, phone, birth date, licence numbers) are read by
// himself and by his club's staff; teammates read his document without them. A staff member's
// phone stays: it is part of the profile the staff band shows the team.
//
// The club and member ids of a member document path ("clubs/{c}/users/{uid}"), else nullopt.
std::optional<std::pair<std::string, std::string>> memberDocumentIds(const std::string& path);
// Whether a member with `facts` (the reader's own, in that club) reads others' private fields.
bool readsPrivateMemberFields(const MemberFacts& facts);
// A member document's fields (wire form) without its private ones.
Json withoutPrivateMemberFields(const Json& fields);

}  // namespace troka::cloud
