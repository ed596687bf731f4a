/*
 * Runs the command palette. The constructor registers the stored-data source and the palette's
 * page actions. Opening rebuilds entries_ from every source, each query regroups indices into
 * entries_, and running the selected item closes the palette and passes its target and args to
 * Navigation::switchView. selected_ is a position in the flat list of all groups' results, and
 * entries must be rebuilt by openCmdK before queries are meaningful, because groups_ holds indices
 * into entries_.
 */
#include "core/nav/palette.h"

#include "core/app_shell.h"
#include "core/club/store_helpers.h"
#include "core/core.h"
#include "core/nav/navigation.h"
#include "core/nav/palette_sources.h"

namespace troka {

CommandPalette::CommandPalette(Core& core) : core_(core) {
  // Registered first, so stored club data always precedes entries from sources added later.
  sources_.push_back([this](std::vector<nav::PaletteEntry>& out) { addStoredEntries(out); });
  core.onAction("cmdk-open", [this](const PageEvent&) { openCmdK(); });
  core.onAction("cmdk-close", [this](const PageEvent&) { closeCmdK(); });
  core.onAction("cmdk-query", [this](const PageEvent& e) { setQuery(e.arg("value")); });
  core.onAction("cmdk-move", [this](const PageEvent& e) {
    // Any delta other than the text "-1" moves down by one.
    move(e.arg("delta") == "-1" ? -1 : 1);
  });
  core.onAction("cmdk-hover", [this](const PageEvent& e) {
    try {
      // A non-numeric index from the page is ignored and the selection stays as it was.
      select(std::stoi(e.arg("index")));
    } catch (const std::exception&) {
    }
  });
  core.onAction("cmdk-run", [this](const PageEvent& e) {
    // With an index, an unparsable one aborts the run. Without one, the current selection runs,
    // for example on Enter.
    if (!e.arg("index").empty()) {
      try {
        select(std::stoi(e.arg("index")));
      } catch (const std::exception&) {
        return;
      }
    }
    runSelected();
  });
}

void CommandPalette::addSource(Source source) { sources_.push_back(std::move(source)); }

void CommandPalette::addStoredEntries(std::vector<nav::PaletteEntry>& out) const {
  // Adapts the core's translator to the signature the entry builders take.
  const nav::Translate t = [this](const char* key, const char* fallback, const Json& params) {
    return core_._tkT(key, fallback, params);
  };
  const ClubConfig& club = core_.CLUB_CONFIG;
  const LocalStore& store = core_.store();
  Json roster = lsGetJson(store, trokaTeamKey(club, "roster"));
  // A missing or malformed roster falls back to the club's default roster seeds, so players are
  // still searchable before any roster is stored.
  if (!roster.is_array() && !roster.is_object()) {
    roster = Json::array();
    for (const RosterSeed& seed : club.defaultRoster) {
      roster.push_back({{"id", seed.id}, {"name", seed.name}});
    }
  }
  nav::addPlayerEntries(out, roster, t);
  nav::addPlannedMatchEntries(out, lsGetJson(store, trokaTeamKey(club, "calendar")), t);
  nav::addPlayedMatchEntries(out, lsGetJson(store, trokaTeamKey(club, "history")), t);
  nav::addTrainingEntries(out, lsGetJson(store, trokaTeamKey(club, "trainings")), t);
}

void CommandPalette::openCmdK() {
  // The team's data is searchable only inside the application, never over the sign-in screens.
  if (!core_.shell().booted()) return;
  entries_.clear();
  // Entries are rebuilt at each opening, so the search reflects data changed since the last one.
  for (const Source& source : sources_) source(entries_);
  open_ = true;
  query_.clear();
  // An empty query still runs the search, filling the initial groups and resetting the selection
  // to the first item.
  setQuery("");
  core_.command("focus", {{"selector", "#cmdk-input"}});
}

void CommandPalette::closeCmdK() {
  open_ = false;
  query_.clear();
  // entries_ is kept, but with groups_ cleared there is nothing left to select or run.
  groups_.clear();
}

void CommandPalette::setQuery(const std::string& query) {
  query_ = query;
  groups_ = nav::searchPalette(entries_, query_);
  // Each change of query puts the selection back on the first result.
  selected_ = 0;
}

std::vector<std::size_t> CommandPalette::flatResults() const {
  std::vector<std::size_t> flat;
  for (const auto& group : groups_) flat.insert(flat.end(), group.entries.begin(), group.entries.end());
  return flat;
}

void CommandPalette::move(int delta) {
  const int count = static_cast<int>(flatResults().size());
  if (count == 0) return;
  // Wraps around both ends. With 5 results and selected_ 0, a delta of -1 gives (-1 % 5 + 5) % 5 =
  // 4; adding count offsets C++'s negative remainder.
  selected_ = ((selected_ + delta) % count + count) % count;
  core_.command("hook", {{"name", "scrollIntoView"}, {"selector", "#cmdk-results .cmdk-item.selected"}});
}

void CommandPalette::select(int index) {
  const int count = static_cast<int>(flatResults().size());
  // Out-of-range indices are ignored without clamping.
  if (index >= 0 && index < count) selected_ = index;
}

void CommandPalette::runSelected() {
  const auto flat = flatResults();
  // Refused while closed or with no results, so a stale selection cannot run.
  if (!open_ || selected_ < 0 || selected_ >= static_cast<int>(flat.size())) return;
  // The entry is copied before closeCmdK, so switchView runs with the palette already closed.
  const nav::PaletteEntry entry = entries_[flat[selected_]];
  closeCmdK();
  core_.nav().switchView(entry.target, entry.args);
}

std::string CommandPalette::groupLabel(nav::PaletteType type) const {
  switch (type) {
    case nav::PaletteType::kPlayer: return core_._tkT("x.a7da5239", "Joueurs");
    case nav::PaletteType::kMatch: return core_._tkT("x.27bee6ae", "Matchs");
    case nav::PaletteType::kPlay: return core_._tkT("x.4ec59e41", "Plays / Systèmes");
    case nav::PaletteType::kTraining: return core_._tkT("x.60718bf3", "Entraînements");
    case nav::PaletteType::kAnnounce: return core_._tkT("x.981019a8", "Annonces");
  }
  // Reached only for a value outside the listed enumerators, which gets an empty label.
  return {};
}

}  // namespace troka
