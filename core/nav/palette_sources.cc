/*
 * Builds palette entries from the team's stored JSON lists (roster, planned matches, played
 * matches and training sessions), appending one entry per object record with its label, sublabel,
 * search text, target view and arguments. listOf accepts either a bare array or a document that
 * holds the array under a named field, and falls back to an empty array otherwise. text reads a
 * field as display text and joined concatenates the non-empty parts, so a missing field yields an
 * empty piece rather than an error. Records that are not objects are skipped.
 */
#include "core/nav/palette_sources.h"

namespace troka::nav {
namespace {

// A field as display text: strings as they are, numbers written out, anything else "".
std::string text(const Json& record, const char* field) {
  const auto it = record.find(field);
  if (it == record.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  // A non-integer number is written as its JSON text through dump().
  if (it->is_number()) return it->dump();
  return {};
}

std::string joined(const std::vector<std::string>& parts, const char* separator = " · ") {
  std::string out;
  for (const std::string& part : parts) {
    // Skipping empty parts avoids doubled separators: {"Meneur", "", "24 ans"} gives "Meneur · 24
    // ans".
    if (part.empty()) continue;
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// The list itself, or the list a stored document holds under `field`.
const Json& listOf(const Json& stored, const char* field) {
  // Static so that the returned reference stays valid after the call.
  static const Json kEmpty = Json::array();
  if (stored.is_array()) return stored;
  if (stored.is_object()) {
    const auto it = stored.find(field);
    if (it != stored.end() && it->is_array()) return *it;
  }
  return kEmpty;
}

}  // namespace

void addPlayerEntries(std::vector<PaletteEntry>& out, const Json& roster, const Translate& t) {
  for (const Json& player : listOf(roster, "players")) {
    if (!player.is_object()) continue;
    const std::string number = text(player, "id");
    const std::string name = text(player, "name");
    // A record is dropped only when both id and name are empty; one with a name but no id still
    // gets the label "# " followed by the name.
    if (number.empty() && name.empty()) continue;
    const std::string height = text(player, "height");
    const std::string age = text(player, "age");
    PaletteEntry e;
    e.type = PaletteType::kPlayer;
    e.label = "#" + number + " " + name;
    e.sublabel = joined({text(player, "position"),
                         height.empty() ? "" : t("x.461c689c", "{h} cm", {{"h", height}}),
                         age.empty() ? "" : t("x.a83876fe", "{n} ans", {{"n", age}})});
    e.haystack = joined({name, number, text(player, "position")}, " ");
    e.target = "dashboard-view";
    // The player is passed as the id's text: id 7 becomes "7".
    e.args = {{"player", number}};
    out.push_back(std::move(e));
  }
}

void addPlannedMatchEntries(std::vector<PaletteEntry>& out, const Json& calendar,
                            const Translate& t) {
  for (const Json& match : listOf(calendar, "matches")) {
    if (!match.is_object()) continue;
    const std::string opponent = text(match, "opponent");
    PaletteEntry e;
    e.type = PaletteType::kMatch;
    e.label = "vs " + opponent;
    e.sublabel = joined({text(match, "date"), text(match, "time"), text(match, "location"),
                         text(match, "type")});
    e.haystack = joined({opponent, text(match, "date"), text(match, "type")}, " ");
    e.target = "calendar-view";
    e.args = {{"match", text(match, "id")}};
    out.push_back(std::move(e));
  }
}

void addPlayedMatchEntries(std::vector<PaletteEntry>& out, const Json& history,
                           const Translate& t) {
  for (const Json& match : listOf(history, "matches")) {
    if (!match.is_object()) continue;
    const std::string opponent = text(match, "opponent");
    // Built even when the scores are missing, which leaves just "-"; scoreUs 78 and scoreOpp 65
    // give "78-65".
    const std::string score = text(match, "scoreUs") + "-" + text(match, "scoreOpp");
    PaletteEntry e;
    e.type = PaletteType::kMatch;
    e.label = "vs " + opponent + " · " + score;
    e.sublabel = joined({text(match, "date"), text(match, "type"), t("x.53425c55", "Joué", {})});
    // The score is part of the searched text, so typing "78-65" can find the match.
    e.haystack = joined({opponent, text(match, "date"), text(match, "type"), score}, " ");
    e.target = "match-details-view";
    e.args = {{"match", text(match, "id")}};
    out.push_back(std::move(e));
  }
}

void addTrainingEntries(std::vector<PaletteEntry>& out, const Json& trainings,
                        const Translate& t) {
  for (const Json& session : listOf(trainings, "sessions")) {
    if (!session.is_object()) continue;
    const std::string date = text(session, "date");
    std::string title = text(session, "title");
    // The fallback title is used with whatever date the session has, including an empty one.
    if (title.empty()) title = t("x.48c41353", "Séance du {date}", {{"date", date}});
    std::vector<std::string> themes;
    bool planned = false;
    const auto plan = session.find("plan");
    if (plan != session.end() && plan->is_object()) {
      const auto list = plan->find("themes");
      if (list != plan->end() && list->is_array()) {
        for (const Json& theme : *list) {
          if (theme.is_string()) themes.push_back(theme.get<std::string>());
        }
      }
      // The plan counts as published when any one of these three fields is a non-empty array; a
      // plan holding only exercises still shows "Plan publié". Only string themes are listed.
      for (const char* field : {"themes", "exercises", "blocks"}) {
        const auto part = plan->find(field);
        if (part != plan->end() && part->is_array() && !part->empty()) planned = true;
      }
    }
    PaletteEntry e;
    e.type = PaletteType::kTraining;
    e.label = title;
    e.sublabel = joined({date, joined(themes, ", "),
                         planned ? t("x.bc4afa16", "Plan publié", {})
                                 : t("x.e47408f8", "Pas de plan", {})});
    // Themes are joined with spaces in the search text but with commas in the sublabel.
    e.haystack = joined({title, date, joined(themes, " ")}, " ");
    e.target = "trainings-view-sessions";
    e.args = {{"training", text(session, "id")}};
    out.push_back(std::move(e));
  }
}

}  // namespace troka::nav
