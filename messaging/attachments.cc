/*
 * Attachment and media helpers for messaging. They read and write attachment entries, build
 * storage paths from a club id, a time and a random part, format byte sizes in French units, and
 * classify content types and openable links.
 */
#include "messaging/attachments.h"

#include <algorithm>
#include <cctype>

#include "wire/plain_fields.h"

namespace troka::messaging {

// Entries missing a name or url are dropped. A missing size becomes 0.
std::vector<Attachment> readAttachments(const Json& data) {
  std::vector<Attachment> out;
  if (!data.is_object() || !data.contains("attachments") || !data["attachments"].is_array())
    return out;
  for (const Json& entry : data["attachments"]) {
    Attachment a;
    a.name = textField(entry, "name");
    a.url = textField(entry, "url");
    a.type = textField(entry, "type");
    a.size = numberField(entry, "size").value_or(0);
    if (!a.name.empty() && !a.url.empty()) out.push_back(std::move(a));
  }
  return out;
}

Json attachmentJson(const Attachment& a) {
  return {{"name", a.name}, {"url", a.url}, {"size", a.size}, {"type", a.type}};
}

// Each byte that is not a letter, digit, '_', '.' or '-' becomes '_'. For example, "my file.pdf"
// becomes "my_file.pdf".
std::string cleanFileName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out += std::isalnum(u) || c == '_' || c == '.' || c == '-' ? c : '_';
  }
  return out;
}

// The time and random parts keep two uploads of the same name apart.
std::string attachmentPath(const std::string& clubId, std::int64_t millis,
                           const std::string& random, std::string_view fileName) {
  return "announce_files/" + clubId + "/" + std::to_string(millis) + "_" + random + "_" +
         cleanFileName(fileName);
}

std::string mediaPath(const std::string& clubId, std::int64_t millis, const std::string& random,
                      std::string_view fileName, std::string_view mediaType) {
  std::string extension;
  const std::size_t dot = fileName.rfind('.');
  // The extension is kept only if it has one to five characters after the last dot, all
  // alphanumeric, and it is lowercased. "IMG.JPEG" gives "jpeg", while "a.mp4?x" falls back to the
  // default.
  if (dot != std::string_view::npos && dot + 1 < fileName.size() && fileName.size() - dot <= 6) {
    for (const char c : fileName.substr(dot + 1)) {
      const auto u = static_cast<unsigned char>(c);
      if (!std::isalnum(u)) {
        extension.clear();
        break;
      }
      extension += static_cast<char>(std::tolower(u));
    }
  }
  if (extension.empty()) extension = mediaType == "video" ? "mp4" : "jpg";
  // The original file name does not appear in media paths.
  return "chat_media/" + clubId + "/" + std::to_string(millis) + "_" + random + "." + extension;
}

std::string sizeText(std::int64_t bytes) {
  // Only sizes above 1,048,576 bytes use Mo. For example, 1,572,864 bytes gives tenths (15,728,640
  // + 524,288) / 1,048,576 = 15, shown as "1.5 Mo".
  if (bytes > 1'048'576) {
    // Tenths rounded half up, the same on every platform.
    const std::int64_t tenths = (bytes * 10 + 524'288) / 1'048'576;
    return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + " Mo";
  }
  // Kilobytes are rounded half up and negative sizes count as 0, so exactly 1,048,576 bytes shows
  // "1024 Ko".
  return std::to_string((std::max<std::int64_t>(bytes, 0) + 512) / 1024) + " Ko";
}

std::optional<std::string> mediaKind(std::string_view contentType) {
  // Only these four image types count as images, while any "video/" type counts as video.
  if (contentType == "image/jpeg" || contentType == "image/png" || contentType == "image/webp" ||
      contentType == "image/gif")
    return "image";
  if (contentType.rfind("video/", 0) == 0) return "video";
  return std::nullopt;
}

bool openableAddress(std::string_view url) {
  // The prefix match is case-sensitive.
  return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

}  // namespace troka::messaging
