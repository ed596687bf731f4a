#pragma once
// The command palette (Ctrl/Cmd + K): a search box over the team's players, matches, plays,
// trainings and announcements; choosing an entry opens its page through switchView, so the
// player gate applies as everywhere.
//
// Keyboard: the page client forwards the shortcut and, while the palette is open, the arrows,
// Enter and Escape declared on its markup (data-shortcut, data-keymap). The pointer selects an
// entry only when it really moves over it (data-hover-action).

#include <functional>
#include <string>
#include <vector>

#include "core/nav/palette_model.h"

namespace troka {

class Core;
class Html;

class CommandPalette {
 public:
  using Source = std::function<void(std::vector<nav::PaletteEntry>&)>;

  explicit CommandPalette(Core& core);

  // openCmdK(): rebuilds the entries from every source and shows the palette, query empty.
  void openCmdK();
  // closeCmdK(): hides it.
  void closeCmdK();
  bool isOpen() const { return open_; }

  // Adds a source of entries, asked on every opening (modules add their types).
  void addSource(Source source);

  void setQuery(const std::string& query);
  // Moves the selection by `delta`, wrapping round the results.
  void move(int delta);
  void select(int index);
  // Runs the selected entry: closes the palette and opens the entry's page.
  void runSelected();

  const std::vector<nav::PaletteEntry>& entries() const { return entries_; }
  const std::vector<nav::PaletteGroup>& groups() const { return groups_; }
  // The results in display order, as entry indices.
  std::vector<std::size_t> flatResults() const;
  int selected() const { return selected_; }

  void render(Html& html) const;

 private:
  void addStoredEntries(std::vector<nav::PaletteEntry>& out) const;
  std::string groupLabel(nav::PaletteType type) const;

  Core& core_;
  bool open_ = false;
  std::string query_;
  int selected_ = 0;
  std::vector<Source> sources_;
  std::vector<nav::PaletteEntry> entries_;
  std::vector<nav::PaletteGroup> groups_;
};

}  // namespace troka
