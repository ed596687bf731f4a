#pragma once
// Base64 in its two alphabets: the original one (with padding, as browsers' data addresses and
// FileReader give it) and the URL-safe one without padding (tokens).

#include <optional>
#include <string>
#include <string_view>

namespace troka {

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);

}  // namespace troka
