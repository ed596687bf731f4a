#pragma once
// Byte-wise text helpers for identifiers, e-mail addresses, header values and typed-in fields.
// They only touch ASCII bytes, so UTF-8 text passes through unchanged, and they ignore the process
// locale (the desktop shell sets one; std::tolower under a Latin-1 locale would rewrite the bytes
// of UTF-8 letters). Names shown to people need the UTF-8 aware helpers in core/club/club_text.h.

#include <string>
#include <string_view>

namespace troka {

// Space, tab, line feed, carriage return, form feed and vertical tab.
inline constexpr std::string_view kAsciiWhitespace = " \t\n\r\f\v";

// `text` without leading and trailing ASCII white space; a no-break space is kept.
std::string trim(std::string_view text);
// `text` with A-Z turned into a-z.
std::string asciiLower(std::string_view text);
// `text` with a-z turned into A-Z.
std::string asciiUpper(std::string_view text);

// Whether `text` is well-formed UTF-8: shortest encodings only, no surrogates, nothing past
// U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace troka
