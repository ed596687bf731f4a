/*
 * Turns the palette's entry list and a query into groups of entry indices, one group per type in
 * kPaletteTypes order. A blank query keeps the entries in list order and caps each type at
 * kEmptyQueryPerType; any other query is ranked by a FuzzyIndex over each entry's haystack and
 * label. grouped then splits the ranking by type, keeping the ranking order inside each group and
 * leaving out types with no result.
 */
#include "core/nav/palette_model.h"

#include "core/display/fuzzy_index.h"

namespace troka::nav {
namespace {

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

std::vector<PaletteGroup> grouped(const std::vector<PaletteEntry>& entries,
                                  const std::vector<std::size_t>& ranked, std::size_t perType) {
  std::vector<PaletteGroup> groups;
  for (PaletteType type : kPaletteTypes) {
    PaletteGroup group{type, {}};
    for (std::size_t index : ranked) {
      if (entries[index].type != type) continue;
      // Checked before the push, so a group never passes perType; because `ranked` is best first,
      // stopping here keeps the best entries of that type.
      if (group.entries.size() == perType) break;
      group.entries.push_back(index);
    }
    if (!group.entries.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace

std::vector<PaletteGroup> searchPalette(const std::vector<PaletteEntry>& entries,
                                        std::string_view query) {
  std::vector<std::size_t> ranked;
  if (isBlank(query)) {
    for (std::size_t i = 0; i < entries.size(); ++i) ranked.push_back(i);
    // With 5 players listed first, the player group is entries 0, 1 and 2, in list order.
    return grouped(entries, ranked, kEmptyQueryPerType);
  }
  display::FuzzyIndex index({{"haystack"}, {"label"}},
                            display::FuzzyOptions{.threshold = 0.4,
                                                  .ignoreLocation = true,
                                                  .minMatchCharLength = 2});
  // Entries are added in list order, so the index's entry number is the same as the position in
  // `entries`, which is what match.entry is read as below.
  for (const PaletteEntry& entry : entries) index.add({entry.haystack, entry.label});
  for (const display::FuzzyMatch& match : index.search(query, kMaxResults)) {
    ranked.push_back(match.entry);
  }
  // kMaxResults is also the per-type cap, so the grouping cuts nothing more than the search call
  // was given as its limit.
  return grouped(entries, ranked, kMaxResults);
}

}  // namespace troka::nav
