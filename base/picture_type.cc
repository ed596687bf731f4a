/*
 * Identifies a picture by its leading signature bytes (JPEG, PNG or WebP) and maps those types to
 * stored extensions. It also builds the storage path of a player's photo and tells storage
 * download addresses apart from other photo values.
 */
#include "base/picture_type.h"

namespace troka {

std::string sniffPictureType(std::string_view bytes) {
  // Compares as unsigned char: where char is signed, a byte like 0xff would otherwise never equal
  // the constant.
  auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && byte(0) == 0xff && byte(1) == 0xd8 && byte(2) == 0xff)
    return "image/jpeg";
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
    return "image/png";
  // WebP puts a four-byte size between "RIFF" and "WEBP", so bytes 4 to 7 are skipped and at least
  // 12 bytes are needed.
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
    return "image/webp";
  return "";
}

std::optional<std::string> photoExtension(std::string_view contentType) {
  if (contentType == "image/jpeg") return "jpg";
  if (contentType == "image/png") return "png";
  if (contentType == "image/webp") return "webp";
  return std::nullopt;
}

std::string photoStoragePath(const std::string& clubId, const std::string& owner, std::int64_t ms,
                             const std::string& extension) {
  // Example: clubId "c1", owner "7", ms 1700 and extension "jpg" give
  // "roster_photos/c1/player_7_1700.jpg".
  return "roster_photos/" + clubId + "/player_" + owner + "_" + std::to_string(ms) + "." + extension;
}

bool isStorageAddress(std::string_view photo) {
  // rfind with position 0 can only match at the start, so this is a starts-with test.
  const bool web = photo.rfind("https://", 0) == 0 || photo.rfind("http://", 0) == 0;
  return web && photo.find("/o/") != std::string_view::npos;
}

}  // namespace troka
