#pragma once
// Who may see what: the staff and administrator roles, and the tabs a coach hides from players.
// Pure: the caller passes the role and the hidden-tab list it read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/nav/routes.h"

namespace troka::nav {

// Staff means "admin" or "coach".
bool isStaffRole(std::string_view role);
bool isAdminRole(std::string_view role);

// The hideable tab a target belongs to ("standings-view" → "standings"); nullopt for targets a
// coach cannot hide. The statistics view is not listed: it has its own rule (playerMayEnter).
std::optional<std::string_view> hideableTabOf(std::string_view viewId);

// Whether a player account may enter `route` given the tabs the coach hid. A hidden tab keeps the
// player out of its view; the statistics view closes only when both its season and history tabs
// are hidden, and its history tab ("history-view") closes with "stats-history".
bool playerMayEnter(const Route& route, const std::vector<std::string>& hiddenTabs);

// Whether `route` is reached only through staff-only entries of the section bars.
bool isStaffOnlyRoute(const Route& route);

// Whether the account with `role` may enter `route`: players and the demonstration account are
// kept out of staff-only views, players also out of the tabs their coach hid.
bool mayEnter(std::string_view role, const Route& route, const std::vector<std::string>& hiddenTabs);

// The stored hidden-tab list (a JSON array of tab keys); empty when missing or malformed.
std::vector<std::string> parseHiddenTabs(const std::optional<std::string>& stored);

}  // namespace troka::nav
