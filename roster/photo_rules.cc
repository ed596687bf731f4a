/*
 * Roster-side wrappers over the shared photo helpers. One builds a storage path keyed by the
 * jersey number, one adds a cache-breaking query parameter to an address, and one swaps a player's
 * photo field and reports which stored file it stopped using.
 */
#include "roster/photo_rules.h"

namespace troka::roster {

std::string photoStoragePath(const std::string& clubId, int number, std::int64_t ms,
                             const std::string& extension) {
  // The number is passed on as decimal text, so player 0 gives the segment "player_0", as the
  // tests expect.
  return troka::photoStoragePath(clubId, std::to_string(number), ms, extension);
}

std::string withCacheBreaker(const std::string& address, std::int64_t ms) {
  const std::size_t hash = address.find('#');
  const std::string base = address.substr(0, hash);
  const std::string fragment = hash == std::string::npos ? "" : address.substr(hash);
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "_cb=" + std::to_string(ms) +
         fragment;
}

std::string applyPhotoChange(Json& player, const std::optional<std::string>& uploaded,
                             bool removed) {
  // With neither an upload nor a removal the record is left untouched and no file is named.
  if (!player.is_object() || (!uploaded && !removed)) return "";
  const Json old = player.value("photo", Json());
  const std::string previous = old.is_string() ? old.get<std::string>() : "";
  if (uploaded) {
    player["photo"] = *uploaded;
  } else {
    player.erase("photo");
  }
  // Only a storage address that differs from the new upload is returned. An inline data URL or a
  // foreign link is never offered for deletion, and on removal the previous address is compared
  // with "".
  return isStorageAddress(previous) && previous != uploaded.value_or("") ? previous : "";
}

}  // namespace troka::roster
