#pragma once
// Files that travel with messages: an announcement's attachments and the pictures, videos and
// GIFs of a conversation — where they are stored, how they are named and shown, and which ones
// are taken. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace troka::messaging {

struct Attachment {
  std::string name, url, type;
  std::int64_t size = 0;
};

// The attachments of an announcement's stored fields; entries without a name or address skipped.
std::vector<Attachment> readAttachments(const Json& data);
Json attachmentJson(const Attachment& a);

// A file name kept to letters, digits, "_", "." and "-" (anything else becomes "_").
std::string cleanFileName(std::string_view name);
// "announce_files/<club>/<ms>_<random>_<cleaned name>".
std::string attachmentPath(const std::string& clubId, std::int64_t millis,
                           const std::string& random, std::string_view fileName);
// "chat_media/<club>/<ms>_<random>.<extension>": the file name's extension, else "mp4" for a
// video and "jpg" for a picture.
std::string mediaPath(const std::string& clubId, std::int64_t millis, const std::string& random,
                      std::string_view fileName, std::string_view mediaType);

// "<x.x> Mo" above 1,048,576 bytes, else "<n> Ko".
std::string sizeText(std::int64_t bytes);

// What a conversation shows a file as, from the type its bytes show: "image", "video", or none
// for anything else.
std::optional<std::string> mediaKind(std::string_view contentType);

// Whether an address read from a document may be opened or shown: http or https only.
bool openableAddress(std::string_view url);

}  // namespace troka::messaging
