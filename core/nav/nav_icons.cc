/*
 * Maps navigation icon names to inline SVG markup. TROKA_ICON builds each entry at compile time by
 * joining string literals, so every icon shares the same class, 24-unit viewBox and aria-hidden
 * flag. navIcon scans the table by name and falls back to a small circle for any unknown name.
 */
#include "core/nav/nav_icons.h"

namespace troka::nav {
namespace {

struct Icon {
  std::string_view name;
  const char* svg;
};

// Adjacent string literals join into one, so the wrapper and the paths become a single literal;
// the macro therefore accepts only literals, not runtime strings.
#define TROKA_ICON(paths) \
  "<svg class=\"nav-icon\" viewBox=\"0 0 24 24\" aria-hidden=\"true\">" paths "</svg>"

// Lookup is by exact name, and the first match wins, so a repeated name would never be reached.
// The returned pointers refer to static literals, valid for the whole run.
constexpr Icon kIcons[] = {
    {"home", TROKA_ICON("<path d=\"M3 11l9-7 9 7\"/><path d=\"M5 10v10h5v-6h4v6h5V10\"/>")},
    {"stats", TROKA_ICON("<path d=\"M4 20h16\"/><path d=\"M7 16v-5M12 16V6M17 16v-8\"/>")},
    {"compet", TROKA_ICON("<path d=\"M8 4h8v5a4 4 0 0 1-8 0z\"/><path d=\"M8 6H5a3 3 0 0 0 3 4"
                          "M16 6h3a3 3 0 0 1-3 4M12 13v4M8 20h8\"/>")},
    {"match", TROKA_ICON("<circle cx=\"12\" cy=\"12\" r=\"8.5\"/><path d=\"M3.5 12h17M12 3.5v17"
                         "M6 6c3 3 3 9 0 12M18 6c-3 3-3 9 0 12\"/>")},
    {"club", TROKA_ICON("<circle cx=\"9\" cy=\"8\" r=\"3\"/><circle cx=\"17\" cy=\"9\" r=\"2.5\"/>"
                        "<path d=\"M3 19c0-3.5 2.7-6 6-6s6 2.5 6 6M15 14c3 0 5 2 5 5\"/>")},
    {"profile", TROKA_ICON("<circle cx=\"12\" cy=\"8\" r=\"4\"/><path d=\"M4 20c0-4 3.6-7 8-7s8 3 8 7\"/>")},
    {"plus", TROKA_ICON("<circle cx=\"5\" cy=\"12\" r=\"1.6\"/><circle cx=\"12\" cy=\"12\" r=\"1.6\"/>"
                        "<circle cx=\"19\" cy=\"12\" r=\"1.6\"/>")},
    {"search", TROKA_ICON("<circle cx=\"11\" cy=\"11\" r=\"6.5\"/><path d=\"M16 16l4.5 4.5\"/>")},
    {"sun", TROKA_ICON("<circle cx=\"12\" cy=\"12\" r=\"4\"/><path d=\"M12 2.5v2.5M12 19v2.5M2.5 12H5"
                       "M19 12h2.5M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8\"/>")},
    {"moon", TROKA_ICON("<path d=\"M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z\"/>")},
    {"settings", TROKA_ICON("<circle cx=\"12\" cy=\"12\" r=\"3\"/><path d=\"M12 2.8l2 2.6 3.2-.6.9 3.1"
                            " 3 1.3-1.3 3 1.3 3-3 1.3-.9 3.1-3.2-.6-2 2.6-2-2.6-3.2.6-.9-3.1-3-1.3"
                            " 1.3-3-1.3-3 3-1.3.9-3.1 3.2.6z\"/>")},
    {"calendar", TROKA_ICON("<rect x=\"3.5\" y=\"5\" width=\"17\" height=\"15\" rx=\"2\"/>"
                            "<path d=\"M3.5 10h17M8 3v4M16 3v4\"/>")},
    {"whistle", TROKA_ICON("<circle cx=\"9\" cy=\"14\" r=\"5\"/><path d=\"M12 10l8-4v4l-6 2\"/>")},
    {"chat", TROKA_ICON("<path d=\"M4 5h16v11H9l-5 4z\"/>")},
    {"board", TROKA_ICON("<rect x=\"3\" y=\"4\" width=\"18\" height=\"16\" rx=\"2\"/>"
                         "<path d=\"M7 9l3 3M10 9l-3 3M14 15a3 3 0 1 0 3-3M17 12l-1.5-1.5M17 12l1.5-1.5\"/>")},
    {"table", TROKA_ICON("<rect x=\"3.5\" y=\"4\" width=\"17\" height=\"16\" rx=\"2\"/>"
                         "<path d=\"M3.5 9h17M3.5 14h17M9 4v16\"/>")},
    {"empty", TROKA_ICON("<rect x=\"4\" y=\"4\" width=\"16\" height=\"16\" rx=\"3\"/>"
                         "<path d=\"M8 12h8M12 8v8\" opacity=\".5\"/>")},
};

#undef TROKA_ICON

}  // namespace

// Linear scan over the 17 entries; it never returns null, so callers can insert the result
// directly.
const char* navIcon(std::string_view name) {
  for (const Icon& icon : kIcons) {
    if (icon.name == name) return icon.svg;
  }
  // Unknown names get the same wrapper around a small centred circle, so a bar entry still shows
  // some mark.
  return "<svg class=\"nav-icon\" viewBox=\"0 0 24 24\" aria-hidden=\"true\">"
         "<circle cx=\"12\" cy=\"12\" r=\"3\"/></svg>";
}

}  // namespace troka::nav
