#include "roster/photo_rules.h"

namespace troka::roster {

std::string sniffPictureType(std::string_view bytes) {
  auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && byte(0) == 0xff && byte(1) == 0xd8 && byte(2) == 0xff)
    return "image/jpeg";
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
    return "image/png";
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

std::string photoStoragePath(const std::string& clubId, int number, std::int64_t ms,
                             const std::string& extension) {
  return "roster_photos/" + clubId + "/player_" + std::to_string(number) + "_" +
         std::to_string(ms) + "." + extension;
}

bool isStorageAddress(std::string_view photo) {
  const bool web = photo.rfind("https://", 0) == 0 || photo.rfind("http://", 0) == 0;
  return web && photo.find("/o/") != std::string_view::npos;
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
  if (!player.is_object() || (!uploaded && !removed)) return "";
  const Json old = player.value("photo", Json());
  const std::string previous = old.is_string() ? old.get<std::string>() : "";
  if (uploaded) {
    player["photo"] = *uploaded;
  } else {
    player.erase("photo");
  }
  return isStorageAddress(previous) && previous != uploaded.value_or("") ? previous : "";
}

}  // namespace troka::roster
