#pragma once
// How long the texts people write to each other may be. The application refuses a longer text
// with its message before anything is written, and the cloud service refuses a write that stores
// one, so the limit holds whatever client wrote. Lengths are counted in characters (code points of
// UTF-8 text). Pure.

#include <cstddef>
#include <string_view>

namespace troka::messaging {

inline constexpr std::size_t kMaxMessageChars = 2000;        // a conversation message, a comment
inline constexpr std::size_t kMaxAnnouncementChars = 10000;  // the body of an announcement
inline constexpr std::size_t kMaxTitleChars = 200;           // an announcement's title
// A file attached to an announcement, a picture or video sent in a conversation: 25 Mo.
inline constexpr std::size_t kMaxAttachmentBytes = 26'214'400;
inline constexpr std::size_t kMaxAttachments = 20;  // files on one announcement

// The characters of UTF-8 `text` (every byte that does not continue a sequence).
inline std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace troka::messaging
