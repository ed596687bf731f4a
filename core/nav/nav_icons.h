#pragma once
// The line icons of the navigation (24 × 24, stroked in the current colour). Our own drawings.

#include <string_view>

namespace troka::nav {

// The SVG markup of an icon; a plain dot for an unknown name.
const char* navIcon(std::string_view name);

}  // namespace troka::nav
