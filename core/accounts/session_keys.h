#pragma once
// The sign-in state this device keeps between starts: per club the resolved role, when it was
// stored and the linked player; globally whether a session was unlocked here ("remember me").

#include <cstdint>
#include <optional>
#include <string>

#include "core/local_store.h"

namespace troka::accounts {

inline constexpr const char* kRememberKey = "troka_remember_me";
inline constexpr const char* kSkipAuthOnceKey = "troka_skip_auth_screen_once";
// The invitation being answered on this device (token and club), until it is used or refused.
inline constexpr const char* kPendingInviteKey = "troka_pending_invite";
inline constexpr const char* kPendingInviteClubKey = "troka_pending_invite_club";

struct CachedSession {
  std::optional<std::string> role;
  std::optional<std::string> storedAt;  // milliseconds since the epoch, as text
  std::optional<int> playerId;
};

CachedSession readCachedSession(const LocalStore& store, const std::string& clubId);
// Stores the role with `nowMillis`, and the player when one is known.
void storeSession(LocalStore& store, const std::string& clubId, const std::string& role,
                  std::optional<int> playerId, std::int64_t nowMillis);
// Forgets the role, its time and the linked player of `clubId`.
void clearRoleKeys(LocalStore& store, const std::string& clubId);
bool remembered(const LocalStore& store);

}  // namespace troka::accounts
