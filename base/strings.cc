/*
 * Byte-wise text helpers. trim cuts ASCII white space at both ends, and asciiLower and asciiUpper
 * shift only A-Z or a-z. isValidUtf8 walks one sequence at a time: the lead byte sets the length,
 * the second byte must fall in a range the lead may narrow, and the remaining bytes must be plain
 * continuation bytes.
 */
#include "base/strings.h"

namespace troka {

std::string trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kAsciiWhitespace);
  // Empty or all white space: nothing remains, and find_last_not_of would also be npos.
  if (begin == std::string_view::npos) return "";
  const std::size_t end = text.find_last_not_of(kAsciiWhitespace);
  // end is the index of the last kept byte, so the length is end - begin + 1; for "  ab " begin is
  // 2 and end is 3, giving "ab".
  return std::string(text.substr(begin, end - begin + 1));
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Leads C0 and C1 are excluded because they could only encode ASCII values in two bytes, which
    // is overlong.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before any of its later bytes is read.
    if (i + length > text.size()) return false;
    // Example: E0 80 AF fails here because 0x80 is below the narrowed low bound of 0xA0.
    if (byte(i + 1) < low || byte(i + 1) > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace troka
