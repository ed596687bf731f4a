/*
 * Holds the table of main views, each with a title key and a French fallback title, looks views up
 * by id, and resolves a navigation target into a Route. A target listed in kModes becomes a view
 * plus a mode; any other target must be a main view and maps to itself with an empty mode. In both
 * cases the Route's entry is the target as given.
 */
#include "core/nav/routes.h"

#include <algorithm>

namespace troka::nav {

const std::vector<ViewInfo>& mainViews() {
  // A function-local static is built on first use and lives on, so the pointers findView returns
  // stay valid.
  static const std::vector<ViewInfo> kViews = {
      {"home-view", nullptr, ""},
      {"messages-view", "nav.messages", "Messagerie"},
      {"matches-view", "nav.matches", "Matchs"},
      {"players-view", "nav.roster", "Effectif"},
      {"setup-view", "nav.liveMatch", "Match en direct"},
      {"game-view", nullptr, ""},
      {"stats-view", "nav.season", "Saison"},
      {"summary-view", "nav.summary", "Résumé du match"},
      {"match-details-view", "nav.matchDetails", "Détails du match"},
      {"pbp-view", "nav.playByPlay", "Actions du match"},
      {"dashboard-view", "nav.dashboard", "Tableau de bord"},
      {"calendar-view", "nav.calendar", "Calendrier"},
      {"trainings-view", "nav.trainings", "Entraînements"},
      {"playbook-view", "nav.playbook", "Systèmes de jeu"},
      {"standings-view", "nav.standings", "Classement"},
      {"vs-opponents-view", "nav.headToHead", "Face-à-face"},
      {"awards-view", "nav.awards", "Récompenses"},
      {"hof-view", "nav.hallOfFame", "Panthéon"},
      {"archives-view", "nav.archives", "Archives"},
      {"database-view", "nav.database", "Base de données"},
      {"more-view", "nav.more", "Plus"},
      {"my-profile-view", "nav.myProfile", "Mon profil"},
      {"player-page-view", "nav.playerPage", "Fiche joueur"},
      {"scouting-view", "nav.scouting", "Repérage adverse"},
      {"trombino-view", "nav.trombino", "Trombinoscope"},
      {"drafts-view", "nav.drafts", "Saisies en cours"},
      {"video-library-view", "nav.videoLibrary", "Bibliothèque vidéo"},
      {"teams-view", "x.bfc87503", "Gestion des équipes"},
  };
  return kViews;
}

const ViewInfo* findView(std::string_view viewId) {
  const auto& views = mainViews();
  const auto it = std::find_if(views.begin(), views.end(),
                               [&](const ViewInfo& v) { return v.id == viewId; });
  // A linear search; the result points into the static table, or is nullptr for an unknown id.
  return it == views.end() ? nullptr : &*it;
}

std::optional<Route> resolveRoute(std::string_view target) {
  struct Mode {
    std::string_view target, view, mode;
  };
  // Checked before the main views, so "trainings-view", which is also a main view, resolves with
  // mode "sessions" rather than "".
  static constexpr Mode kModes[] = {
      {"history-view", "stats-view", "history"},
      {"trainings-view", "trainings-view", "sessions"},
      {"trainings-view-sessions", "trainings-view", "sessions"},
      {"trainings-view-analyse", "trainings-view", "analyse"},
      {"setup-view-film", "setup-view", "film"},
      {"playbook-view-library", "playbook-view", "library"},
      {"live-action", "game-view", "action"},
      {"live-stats", "game-view", "stats"},
  };
  for (const Mode& m : kModes) {
    // "trainings-view-analyse" gives {"trainings-view", "analyse", "trainings-view-analyse"}.
    if (m.target == target) return Route{std::string(m.view), std::string(m.mode), std::string(target)};
  }
  // Unknown targets give nullopt; "history-view" is not in the table and resolves only through
  // kModes above.
  if (!findView(target)) return std::nullopt;
  return Route{std::string(target), "", std::string(target)};
}

}  // namespace troka::nav
