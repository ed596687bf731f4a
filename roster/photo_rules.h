#pragma once
// Where a player's photo is stored and which files are accepted. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/picture_type.h"

namespace troka::roster {

using ::troka::isStorageAddress;
using ::troka::photoExtension;
using ::troka::sniffPictureType;

// "roster_photos/<clubId>/player_<number>_<ms>.<extension>".
std::string photoStoragePath(const std::string& clubId, int number, std::int64_t ms,
                             const std::string& extension);

// `address` with the cache-breaking parameter "_cb=<ms>" added.
std::string withCacheBreaker(const std::string& address, std::int64_t ms);

// Puts the edit dialog's photo on a player record: the `uploaded` address, or, when `removed`,
// no photo at all. Answers the stored address the record stopped using (a file to delete once
// the roster is saved), or "" when nothing was replaced or the old photo was not a stored file.
std::string applyPhotoChange(Json& player, const std::optional<std::string>& uploaded,
                             bool removed);

}  // namespace troka::roster
