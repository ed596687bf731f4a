/*
 * Recognises a logo's format from its leading bytes: the PNG, JPEG or WebP signatures, or UTF-8
 * text whose first element is <svg>. It also builds a club logo's storage path from a club id that
 * is checked to contain no separators.
 */
#include "club/setup/logo_rules.h"

#include <cctype>

#include "base/strings.h"

namespace troka::setup {
namespace {

constexpr std::size_t kSvgHead = 1024;  // the <svg> element must show within this many bytes

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Skips white space, an XML declaration, comments and a doctype: what may precede <svg>.
bool svgFirstElement(std::string_view text) {
  std::size_t i = 0;
  // A leading UTF-8 byte-order mark is skipped.
  if (startsWith(text, "\xEF\xBB\xBF")) i = 3;
  while (i < text.size() && i < kSvgHead) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    // The size check keeps rest[4] in range; "<svg>" and "<svg xmlns…" pass, while "<svgx" does
    // not.
    if (startsWith(rest, "<svg") && rest.size() > 4 &&
        (std::isspace(static_cast<unsigned char>(rest[4])) || rest[4] == '>')) {
      return true;
    }
    std::string_view end;
    if (startsWith(rest, "<?")) end = "?>";
    else if (startsWith(rest, "<!--")) end = "-->";
    else if (startsWith(rest, "<!")) end = ">";
    else return false;
    const std::size_t close = rest.find(end);
    if (close == std::string_view::npos) return false;
    // A skipped construct moves i past its end; if <svg would start at or beyond 1024 bytes, the
    // loop ends and the answer is false.
    i += close + end.size();
  }
  return false;
}

}  // namespace

std::optional<LogoType> logoType(std::string_view bytes) {
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return LogoType{"image/png", "png"};
  if (startsWith(bytes, "\xFF\xD8\xFF")) return LogoType{"image/jpeg", "jpg"};
  // The size check comes before substr(8, 4), which would throw for an offset past the end.
  if (bytes.size() >= 12 && startsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") {
    return LogoType{"image/webp", "webp"};
  }
  if (isValidUtf8(bytes) && svgFirstElement(bytes)) return LogoType{"image/svg+xml", "svg"};
  return std::nullopt;
}

std::optional<std::string> logoStoragePath(std::string_view clubId, std::string_view extension) {
  // 1 to 64 letters, digits, '_' or '-', so the id can hold no '/' or '.'; for example, "c1" with
  // "png" gives "clubs-logos/c1.png".
  if (clubId.empty() || clubId.size() > 64) return std::nullopt;
  for (unsigned char c : clubId) {
    if (!std::isalnum(c) && c != '_' && c != '-') return std::nullopt;
  }
  return "clubs-logos/" + std::string(clubId) + "." + std::string(extension);
}

}  // namespace troka::setup
