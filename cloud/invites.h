#pragma once
// Invitations to join a club, as plain JSON (see wire_values.h for the stored form).
//
// An invitation document clubs/{clubId}/invites/{id} holds `email`, `role` ("admin", "coach" or
// "player"; "coach" when absent), `used`, `expiresAt` and what the administrator typed about the
// person (names, birth date, and the player's jersey number and team or the coach's teams).
// `expiresAt` may be a timestamp, a date-time text, a date text ("2026-03-31" or "31/03/2026",
// valid through that day, UTC) or milliseconds since the epoch; absent or null never expires.
// An expiry that cannot be read counts as expired, so a damaged invitation is never accepted.
//
// Pure functions: the caller brings the time and does the reading and writing.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

inline constexpr std::int64_t kInviteLifetimeMicros = 7LL * 24 * 3600 * 1000000;

enum class InviteState { kValid, kUsed, kExpired, kInvalid };

// The instant (microseconds since the epoch) an `expiresAt` value stops being valid; nullopt when
// it cannot be read. `value` is plain JSON.
std::optional<std::int64_t> inviteExpiry(const Json& value);

// The role an invitation grants ("" when its role is none of the three).
std::string invitedRole(const Json& invite);

// Whether `invite` (plain fields) may be accepted at `nowMicros`. A used invitation is kUsed
// even when it has expired since; an unknown role is kInvalid.
InviteState inviteState(const Json& invite, std::int64_t nowMicros);

// Checks an administrator's request for a new invitation (clubId, email, role, names, birth date,
// player or coach fields) and answers the plain fields to store, without expiry and times.
// kInvalidArgument with a French message for a bad e-mail or role.
Result<Json> invitationFromRequest(const Json& request);

// The member document (plain fields) an accepted invitation creates for `email` in `clubId`.
// Player invitations carrying a jersey number and a team get a membership of that team; coach
// invitations get one coach membership per listed team.
Json memberFromInvite(const Json& invite, const std::string& clubId, const std::string& email);

// The link that opens the invitation `token` of `clubId` in the application at `baseUrl`.
std::string invitationLink(const std::string& baseUrl, const std::string& token,
                           const std::string& clubId);

struct InvitationMail {
  std::string subject;
  std::string body;  // plain text, CR LF line ends
};

// The mail that brings an invitation to the invited person: the club's name, the role and the
// link, which is valid seven days and once.
InvitationMail invitationMail(const std::string& clubName, const std::string& role,
                              const std::string& link);

}  // namespace troka::cloud
