#pragma once
// Where a player's photo is stored and which files are accepted. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace troka::roster {

// The type of a picture from its first bytes: "image/jpeg", "image/png", "image/webp", or "" for
// anything else (whatever its name or declared type says).
std::string sniffPictureType(std::string_view bytes);

// The file extension stored for a content type: jpg, png or webp; nullopt for any other type.
std::optional<std::string> photoExtension(std::string_view contentType);

// "roster_photos/<clubId>/player_<number>_<ms>.<extension>".
std::string photoStoragePath(const std::string& clubId, int number, std::int64_t ms,
                             const std::string& extension);

// Whether a stored `photo` is a download address of the file storage (a file to delete when it
// is replaced), rather than an inline picture or nothing.
bool isStorageAddress(std::string_view photo);

// `address` with the cache-breaking parameter "_cb=<ms>" added.
std::string withCacheBreaker(const std::string& address, std::int64_t ms);

// Puts the edit dialog's photo on a player record: the `uploaded` address, or, when `removed`,
// no photo at all. Answers the stored address the record stopped using (a file to delete once
// the roster is saved), or "" when nothing was replaced or the old photo was not a stored file.
std::string applyPhotoChange(Json& player, const std::optional<std::string>& uploaded,
                             bool removed);

}  // namespace troka::roster
