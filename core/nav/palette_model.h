#pragma once
// The command palette's entries and its search: every player, match, play, training and
// announcement the team has, each opening its page. Pure.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace troka::nav {

// In the order the palette groups them.
enum class PaletteType { kPlayer, kMatch, kPlay, kTraining, kAnnounce };
inline constexpr std::array<PaletteType, 5> kPaletteTypes = {
    PaletteType::kPlayer, PaletteType::kMatch, PaletteType::kPlay, PaletteType::kTraining,
    PaletteType::kAnnounce};

struct PaletteEntry {
  PaletteType type = PaletteType::kPlayer;
  std::string label;
  std::string sublabel;
  std::string haystack;  // the text searched, beside the label
  std::string target;    // the navigation target it opens
  Json args = Json::object();
};

struct PaletteGroup {
  PaletteType type;
  std::vector<std::size_t> entries;  // indices into the entry list, best first
};

inline constexpr std::size_t kEmptyQueryPerType = 3;
inline constexpr std::size_t kMaxResults = 30;

// The palette's answer to `query`, grouped by type in type order. An empty (or blank) query shows
// the first 3 entries of each type; any other query the best 30 matches of the approximate search
// over the haystack and label (threshold 0.4, anywhere in the text, at least 2 matching
// characters).
std::vector<PaletteGroup> searchPalette(const std::vector<PaletteEntry>& entries,
                                        std::string_view query);

}  // namespace troka::nav
