#pragma once
// Which pictures the application stores, told from their bytes rather than from a file name or a
// declared type, and how a stored picture is recognised. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace troka {

// The type of a picture from its first bytes: "image/jpeg", "image/png", "image/webp", or "" for
// anything else (whatever its name or declared type says).
std::string sniffPictureType(std::string_view bytes);

// The file extension stored for a content type: jpg, png or webp; nullopt for any other type.
std::optional<std::string> photoExtension(std::string_view contentType);

// "roster_photos/<clubId>/player_<owner>_<ms>.<extension>", where a player's photo is stored;
// `owner` is his jersey number, or his account when he has none.
std::string photoStoragePath(const std::string& clubId, const std::string& owner, std::int64_t ms,
                             const std::string& extension);

// Whether a stored `photo` is a download address of the file storage (a file to delete when it
// is replaced), rather than an inline picture or nothing.
bool isStorageAddress(std::string_view photo);

}  // namespace troka
