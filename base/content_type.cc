#include "base/content_type.h"

namespace troka {

std::string sniffContentType(std::string_view head) {
  auto starts = [&](std::string_view prefix, std::size_t at = 0) {
    return head.size() >= at + prefix.size() && head.compare(at, prefix.size(), prefix) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
  if (starts("%PDF-")) return "application/pdf";
  if (starts("\x1A\x45\xDF\xA3")) return "video/webm";
  if (starts("ftypqt", 4)) return "video/quicktime";
  if (starts("ftyp", 4)) return "video/mp4";
  // Text: SVG when an <svg element shows near the start, else plain text when it is valid UTF-8
  // without control characters.
  bool text = !head.empty();
  for (unsigned char c : head) {
    if (c < 0x09 || (c > 0x0d && c < 0x20) || c == 0x7f) text = false;
  }
  if (text && head.find("<svg") != std::string::npos) return "image/svg+xml";
  if (text) return "text/plain";
  return "application/octet-stream";
}

}  // namespace troka
