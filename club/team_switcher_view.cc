/*
 * Draws the active-team page as a list with one button per loaded team, the active one marked by
 * its class, by aria-pressed and by a badge.
 */
#include "base/html.h"
#include "club/team_switcher.h"
#include "core/core.h"

namespace troka {

void TeamSwitcher::render(Html& h) const {
  const std::string active = trokaGetActiveTeamId(core_.CLUB_CONFIG);
  h.open("div", {{"id", "team-switcher-list"}, {"class", "team-switcher-list"}, {"role", "list"}});
  for (const accounts::TeamEntry& team : teams_) {
    const bool on = team.id == active;
    // data-action and data-args feed the team-switch action registered by the constructor, whose
    // handler reads the team argument; the id passes through Json dump, so it arrives as a JSON
    // string.
    h.open("button", {{"class", on ? "team-switcher-item active" : "team-switcher-item"},
                      {"role", "listitem"}, {"data-action", "team-switch"},
                      {"data-args", Json{{"team", team.id}}.dump()}, {"data-team", team.id},
                      {"aria-pressed", on ? "true" : "false"}})
        .element("span", {{"class", "team-switcher-name"}}, team.name.empty() ? team.id : team.name);
    if (on) h.element("span", {{"class", "badge badge-active"}}, core_._tkT("x.a733b809", "Active"));
    h.close("button");
  }
  h.close("div");
}

}  // namespace troka
