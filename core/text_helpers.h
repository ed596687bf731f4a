#pragma once
// Small text helpers every module uses on what it shows.

#include <string>
#include <string_view>

#include "base/html.h"  // escapeHTML lives with the HTML builder

namespace troka {

// Removes pictographic characters (emoji), variation selectors, zero-width joiners and key-cap
// marks, collapses runs of spaces and tabs into one space and trims. Invalid UTF-8 bytes are
// dropped.
std::string stripEmoji(std::string_view text);

}  // namespace troka
