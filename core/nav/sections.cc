/*
 * Defines the section bars, each with an id, a bottom button and its entries. placeRoute picks the
 * bar for a Route and the entry to highlight, and bottomButtonFor maps a Route to the bottom
 * navigation button. Placement tries three things in order: a special case for the match console,
 * then the kPlaces overrides, then a search of every bar's entries except the "game" bar.
 */
#include "core/nav/sections.h"

#include <algorithm>

namespace troka::nav {

const std::vector<Section>& sections() {
  static const std::vector<Section> kSections = {
      {"stats",
       "stats",
       {{"stats-view", "nav.season", "Saison"},
        {"history-view", "nav.history", "Historique"},
        {"archives-view", "nav.archives", "Archives"},
        {"awards-view", "nav.awards", "Récompenses"}}},
      {"trainings",
       "club",
       {{"trainings-view-sessions", "nav.sessions", "Séances"},
        {"trainings-view-analyse", "nav.analysis", "Analyse"}}},
      {"compet",
       "compet",
       {{"setup-view", "nav.liveMatch", "Match en direct", true, true},
        {"setup-view-film", "nav.videoAnalysis", "Analyse vidéo", true},
        {"drafts-view", "nav.drafts", "Saisies en cours", true},
        {"video-library-view", "nav.videoLibrary", "Bibliothèque vidéo", true},
        {"trombino-view", "nav.trombino", "Trombinoscope", true},
        {"standings-view", "nav.standings", "Classement"},
        {"vs-opponents-view", "nav.headToHead", "Face-à-face"},
        {"scouting-view", "nav.scouting", "Repérage adverse", true}}},
      {"club",
       "club",
       {{"players-view", "nav.roster", "Effectif"},
        {"trainings-view", "nav.trainings", "Entraînements"},
        {"playbook-view", "nav.editor", "Éditeur", true},
        {"playbook-view-library", "nav.playbook", "Systèmes de jeu"},
        {"my-profile-view", "nav.myProfile", "Mon profil"},
        {"messages-view", "nav.messages", "Messagerie"},
        {"calendar-view", "nav.calendar", "Calendrier"}}},
      {"game",
       "match",
       {{"live-action", "nav.liveAction", "Actions et terrain"},
        {"live-stats", "nav.liveSheet", "Feuille de match"}}},
  };
  return kSections;
}

const Section* findSection(std::string_view id) {
  const auto& all = sections();
  const auto it =
      std::find_if(all.begin(), all.end(), [&](const Section& s) { return s.id == id; });
  return it == all.end() ? nullptr : &*it;
}

namespace {

struct Place {
  std::string_view entry, section, active;
};

// Targets that are not entries of a bar themselves, or whose entry lives in another bar.
constexpr Place kPlaces[] = {
    {"hof-view", "stats", "awards-view"},
    {"match-details-view", "stats", "history-view"},
    {"pbp-view", "stats", "history-view"},
    {"trainings-view", "trainings", "trainings-view-sessions"},
    {"matches-view", "compet", "setup-view"},
    {"summary-view", "compet", "setup-view"},
    {"game-view", "compet", "setup-view"},
    {"player-page-view", "club", "players-view"},
};

}  // namespace

Placement placeRoute(const Route& route, bool narrow) {
  // The match console on a narrow screen shows the game bar, with live-stats when its mode is
  // "stats" and live-action otherwise; wider screens show the compet bar with setup-view active.
  if (route.view == "game-view") {
    if (narrow) return {findSection("game"), route.mode == "stats" ? "live-stats" : "live-action"};
    return {findSection("compet"), "setup-view"};
  }
  for (const Place& p : kPlaces) {
    if (p.entry == route.entry) return {findSection(p.section), p.active};
  }
  for (const Section& s : sections()) {
    // The game bar is reached only through the game-view branch above, never by a plain entry
    // match.
    if (s.id == "game") continue;
    for (const SubnavEntry& e : s.entries) {
      // The first bar that holds the entry wins, in the order of sections().
      if (e.id == route.entry) return {&s, e.id};
    }
  }
  // A route that no bar holds, such as home-view, gets an empty Placement; bottomButtonFor checks
  // for its missing section.
  return {};
}

const std::vector<std::string_view>& bottomButtons() {
  static const std::vector<std::string_view> kButtons = {"home",  "stats",   "compet", "match",
                                                         "club",  "profile", "plus"};
  return kButtons;
}

std::string_view bottomButtonFor(const Route& route) {
  // These views sit in no bar, so their buttons are chosen here, before placement is tried.
  if (route.view == "home-view") return "home";
  if (route.view == "more-view" || route.view == "database-view" || route.view == "teams-view") {
    return "plus";
  }
  if (route.view == "dashboard-view") return "profile";
  // Called with narrow false, so game-view takes compet's button; calendar-view is found in the
  // club bar and takes that bar's button.
  const Placement place = placeRoute(route, false);
  return place.section ? place.section->bottomButton : std::string_view();
}

}  // namespace troka::nav
