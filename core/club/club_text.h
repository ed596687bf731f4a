#pragma once
// Text helpers for names typed by people (opponents, clubs): UTF-8 aware upper-casing, accent
// removal and trimming, so "Grèce" and "GRECE" can be compared. Pure functions.

#include <string>
#include <string_view>

namespace troka::club {

// `text` in upper case, accents kept ("grèce" → "GRÈCE").
std::string upperText(std::string_view text);
// `text` without its accents and other combining marks ("ÉTATS" → "ETATS").
std::string withoutAccents(std::string_view text);
// The first `count` characters (not bytes) of `text`.
std::string utf8Prefix(std::string_view text, std::size_t count);

}  // namespace troka::club
