/*
 * Strips emoji from UTF-8 text by decoding it one code point at a time with ICU and copying the
 * original bytes of each code point it keeps, while spaces and tabs are held back so that a run of
 * them becomes one space and any at either end vanish.
 */
#include "core/text_helpers.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace troka {
namespace {

// Extended_Pictographic covers the pictographs themselves; the ranges below add the marks that
// join or modify them.
bool isEmojiPart(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC)) return true;
  if (c >= 0xFE00 && c <= 0xFE0F) return true;    // variation selectors
  if (c == 0x200D) return true;                   // zero-width joiner
  if (c == 0x20E3) return true;                   // combining key-cap
  if (c >= 0x1F3FB && c <= 0x1F3FF) return true;  // skin-tone modifiers
  if (c >= 0xE0020 && c <= 0xE007F) return true;  // tag characters of subdivision flags
  return false;
}

}  // namespace

std::string stripEmoji(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingSpace = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT advances past an invalid sequence and yields a negative value, so bad bytes are
    // skipped like emoji.
    if (c < 0 || isEmojiPart(c)) continue;
    // A space is only remembered. One is written before the next kept character, and only if
    // something was already written, which trims both ends. For example, "  a 🏀 b " gives "a b".
    if (c == ' ' || c == '\t') {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !out.empty()) out += ' ';
    pendingSpace = false;
    // Appends the source bytes of the kept code point rather than re-encoding c.
    out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace troka
