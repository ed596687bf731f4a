/*
 * Draws the public player card into Html. It draws nothing unless a card was requested, a loading
 * line while the request runs, and the error when no card arrived. Otherwise it draws the club and
 * team, photo, name, number and position, season, and a list of figures. Values come from the JSON
 * card that checkShareablePlayerCard stored; missing text fields render empty and missing figures
 * as "-".
 */
#include <cstdio>

#include "base/html.h"
#include "core/accounts/player_card.h"
#include "core/core.h"

namespace troka {
namespace {

// A figure as the card shows it: one decimal for averages, whole percentages, "-" when there
// is none.
std::string figure(const Json& value, bool percent) {
  // Example: a percentage of 25 gives "25%" and an average of 12 gives "12.0"; a null or absent
  // figure gives "-".
  if (!value.is_number()) return "-";
  char text[32];
  if (percent) {
    std::snprintf(text, sizeof text, "%d%%", value.get<int>());
  } else {
    std::snprintf(text, sizeof text, "%.1f", value.get<double>());
  }
  return text;
}

// Answers "" when the key is missing or not a string, so only string values reach
// get<std::string>().
std::string textOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

void PlayerCard::render(Html& h) const {
  if (!visible_) return;
  h.open("section", {{"id", "player-card-view"}, {"class", "player-card-view"}});
  h.open("div", {{"class", "player-card"}});
  if (loading_) {
    h.element("p", {{"class", "player-card-status"}}, core_._tkT("common.loading", "Chargement…"));
  } else if (!card_) {
    h.element("p", {{"id", "player-card-error"}, {"class", "auth-error"}, {"role", "alert"}},
              error_);
  } else {
    const Json& card = *card_;
    const Json player = card.value("player", Json::object());
    const Json figures = card.value("figures", Json::object());
    const std::string club = textOf(card, "clubName");
    const std::string team = textOf(card, "teamName");
    h.element("p", {{"class", "player-card-club"}}, team.empty() ? club : club + " · " + team);
    // The photo is drawn only when it is present and isSafeUrl accepts it.
    if (const std::string photo = textOf(player, "photo"); !photo.empty() && isSafeUrl(photo)) {
      h.empty("img", {{"class", "player-card-photo"}, {"src", photo}, {"alt", ""}});
    }
    h.element("h1", {{"class", "player-card-name"}}, textOf(player, "name"));
    // The id may be text or a number; a number is written with dump(), so 7 gives "#7". Without an
    // id the line starts with a bare "#".
    std::string line =
        "#" + (player.contains("id") ? (player["id"].is_string() ? player["id"].get<std::string>()
                                                                 : player["id"].dump())
                                     : std::string());
    if (const std::string position = textOf(player, "position"); !position.empty()) {
      line += " · " + position;
    }
    h.element("p", {{"class", "player-card-number"}}, line);
    if (const std::string season = textOf(card, "season"); !season.empty()) {
      h.element("p", {{"class", "player-card-season"}},
                core_._tkT("nav.season", "Saison") + " " + season);
    }
    // Each entry holds a translation key, a fallback label, the field read from figures, and
    // whether it shows as a percentage.
    const struct {
      const char* key;
      const char* label;
      const char* field;
      bool percent;
    } kFigures[] = {
        {"x.286e592d", "PTS", "ptsPerGame", false}, {"x.dad47d00", "REB", "rebPerGame", false},
        {"x.438963a0", "AST", "astPerGame", false}, {"x.b5da928a", "%FG", "fgPct", true},
        {"x.773f7dc3", "%3PT", "threePct", true},   {"x.a06c6e8d", "%LF", "ftPct", true}};
    h.open("dl", {{"class", "player-card-figures"}});
    h.open("div", {{"class", "player-card-figure"}});
    h.element("dt", {}, core_._tkT("x.27bee6ae", "Matchs"));
    // The game count defaults to 0 and is written as a whole number, unlike the figures that
    // follow.
    h.element("dd", {}, std::to_string(figures.value("games", 0)));
    h.close("div");
    for (const auto& f : kFigures) {
      h.open("div", {{"class", "player-card-figure"}});
      h.element("dt", {}, core_._tkT(f.key, f.label));
      h.element("dd", {}, figure(figures.value(f.field, Json()), f.percent));
      h.close("div");
    }
    h.close("dl");
  }
  h.close("div");
  h.close("section");
}

}  // namespace troka
