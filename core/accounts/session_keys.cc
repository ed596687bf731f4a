/*
 * Reads, writes and clears the per-club sign-in keys in LocalStore, each named as the club id
 * followed by a fixed suffix, and reads the global remember-me flag.
 */
#include "core/accounts/session_keys.h"

#include <charconv>

namespace troka::accounts {

CachedSession readCachedSession(const LocalStore& store, const std::string& clubId) {
  CachedSession s;
  s.role = store.get(clubId + "_user_role");
  // An empty stored role counts as none.
  if (s.role && s.role->empty()) s.role.reset();
  s.storedAt = store.get(clubId + "_user_role_ts");
  if (auto player = store.get(clubId + "_logged_in_player_id")) {
    int n = 0;
    // Only text that is wholly a base-10 int is kept; "7x" or "" leave playerId empty.
    auto [end, ec] = std::from_chars(player->data(), player->data() + player->size(), n);
    if (ec == std::errc() && end == player->data() + player->size()) s.playerId = n;
  }
  return s;
}

void storeSession(LocalStore& store, const std::string& clubId, const std::string& role,
                  std::optional<int> playerId, std::int64_t nowMillis) {
  store.set(clubId + "_user_role", role);
  store.set(clubId + "_user_role_ts", std::to_string(nowMillis));
  // Without a player, a previously stored player id is left in place.
  if (playerId) store.set(clubId + "_logged_in_player_id", std::to_string(*playerId));
}

void clearRoleKeys(LocalStore& store, const std::string& clubId) {
  store.remove(clubId + "_user_role");
  store.remove(clubId + "_user_role_ts");
  store.remove(clubId + "_logged_in_player_id");
}

// Only the exact text "1" counts as remembered; an absent key reads as "".
bool remembered(const LocalStore& store) { return store.get(kRememberKey).value_or("") == "1"; }

}  // namespace troka::accounts
