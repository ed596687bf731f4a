// The season view's markup: the season selector, the table's toolbar and table, and the list of
// the season's matches.
#include <cmath>

#include "base/html.h"
#include "core/core.h"
#include "roster/roster_query.h"
#include "stats/box_score_view.h"
#include "stats/match_facts.h"
#include "stats/season_model.h"
#include "stats/season_page.h"
#include "stats/season_selector_view.h"
#include "stats/season_rows.h"
#include "stats/season_sort.h"
#include "stats/season_table.h"

namespace troka {
namespace {

// A label with an empty key has no translation entry, and its French text is used directly.
// Otherwise the key and the French text go to the core's `_tkT`.
std::string tr(const Core& core, const stats::LabelText& label) {
  return label.key.empty() ? std::string(label.fr) : core._tkT(std::string(label.key), std::string(label.fr));
}

// Returns an empty string when `m` is not an object or the value is missing or not a string. The
// date's `substr(0, 10)` below is therefore never applied to a non-string.
std::string text(const Json& m, const char* key) {
  const Json v = m.is_object() ? m.value(key, Json()) : Json();
  return v.is_string() ? v.get<std::string>() : "";
}

// Without a registered RosterQuery the table aggregates against an empty roster.
Json teamRoster(const Core& core) {
  const RosterQuery* query = core.find<RosterQuery>();
  return query ? identityEntries(query->players()) : Json::array();
}

}  // namespace

// Builds its own model from the same history with an empty roster; only renderTable passes the
// team roster.
void SeasonPage::renderSelector(Html& h, const Json& history) const {
  const Json roster = Json::array();
  const stats::SeasonModel season(history, core_.cachedArchives, core_.CURRENT_SEASON, roster);
  renderSeasonSelector(h, core_, season, selection_, "season-select", "season-select");
}

void SeasonPage::renderTable(Html& h, const Json& history) const {
  const Json roster = teamRoster(core_);
  const stats::SeasonModel season(history, core_.cachedArchives, core_.CURRENT_SEASON, roster);
  const stats::SeasonMode mode = modes_.mode();
  // Rows are aggregated for the selected season at period `period_` and then sorted. The table is
  // built from the sorted rows, so sorting must come before `seasonTable`.
  stats::SeasonRows rows = stats::aggregateSeasonRows(season.browseSeasonHistory(selection_),
                                                      season.browseSeasonRoster(selection_), {period_, selfScopeId()});
  stats::sortSeasonRows(rows.rows, sortKey_, sortDesc_, mode);
  const stats::SeasonTable table = stats::seasonTable(rows, mode);

  h.open("section", {{"id", "season-stats"}, {"class", "match-summary season-stats"}});
  h.open("div", {{"class", "match-modal-row details-toolbar"}});
  renderSelector(h, history);
  // The button shows "Total" for period 0, otherwise "Q1" to "Q4". `aria-expanded` follows whether
  // the period dialog is open.
  h.element("button", {{"class", "btn btn-ghost"}, {"id", "season-period"}, {"data-action", "season-period-menu"},
                       {"aria-expanded", periodDialog_ ? "true" : "false"}},
            period_ == 0 ? core_._tkT("common.total", "Total") : "Q" + std::to_string(period_));
  h.element("button", {{"class", modes_.total ? "btn btn-primary" : "btn btn-ghost"}, {"id", "season-mode"},
                       {"data-action", "season-total"}, {"aria-pressed", modes_.total ? "true" : "false"}},
            tr(core_, stats::seasonModeButton(mode)));
  h.element("button", {{"class", modes_.per30 ? "btn btn-primary" : "btn btn-ghost"}, {"id", "season-per30"},
                       {"data-action", "season-per30"}, {"aria-pressed", modes_.per30 ? "true" : "false"}},
            core_._tkT("stat.per30Button", "/30 min"));
  h.close("div");
  if (periodDialog_) {
    h.open("div", {{"class", "match-setup-card details-dialog"}, {"role", "dialog"}, {"id", "season-period-dialog"}})
        .element("h3", {}, core_._tkT("sa.analysisPeriod", "Période d’analyse"))
        .element("p", {{"class", "muted"}},
                 core_._tkT("sa.periodHint", "Filtre les statistiques sur l’intégralité du match ou un quart-temps précis."));
    // Each option sends its quarter as text in `data-args`: "all" for the whole match, "1" to "4"
    // otherwise.
    h.element("button", {{"class", period_ == 0 ? "btn btn-primary" : "btn btn-ghost"}, {"data-action", "season-period"},
                         {"data-args", Json({{"q", "all"}}).dump()}},
              core_._tkT("common.total", "Total"));
    for (int q = 1; q <= 4; ++q)
      h.element("button", {{"class", period_ == q ? "btn btn-primary" : "btn btn-ghost"}, {"data-action", "season-period"},
                           {"data-args", Json({{"q", std::to_string(q)}}).dump()}},
                "Q" + std::to_string(q));
    h.close("div");
  }

  // With no rows, the table and its header are skipped and the section is closed early.
  if (table.rows.empty()) {
    h.element("p", {{"class", "box-empty"}}, tr(core_, stats::kNoSeasonStats));
    h.close("section");
    return;
  }
  h.open("div", {{"class", "box-scroll"}})
      .open("table", {{"class", "box-score is-sticky season-table"}, {"id", "season-table"}})
      .open("thead")
      .open("tr");
  for (const stats::SeasonColumn& col : table.columns)
    stats::renderSortHeader(h, col.key, tr(core_, col.header), col.tooltip.fr.empty() ? "" : tr(core_, col.tooltip),
                            "season-sort", sortKey_, sortDesc_);
  h.close("tr").close("thead").open("tbody");
  for (const stats::SeasonTableRow& row : table.rows) {
    // Only player rows carry their id in `data-id`. Other kinds get an empty attribute.
    h.open("tr", {{"class", "box-row is-" + row.kind}, {"data-id", row.kind == "player" ? std::to_string(row.id) : ""}});
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const stats::BoxCell& cell = row.cells[i];
      // Cells are indexed in parallel with `table.columns`, so a row must not have more cells than
      // there are columns. The class is the column key plus an optional tone, e.g. "box-pts
      // tone-…".
      const std::string cls = std::string("box-") + table.columns[i].key + (cell.tone.empty() ? "" : " tone-" + cell.tone);
      if (i == 0) {
        // The first cell is the row header. The total row shows the translated total label instead
        // of its own text.
        h.element("th", {{"scope", "row"}, {"class", cls}},
                  row.kind == "total" ? tr(core_, stats::kSeasonTotalLabel) : cell.text);
        continue;
      }
      h.open("td", {{"class", cls}}).text(cell.text);
      // The points mark is written only in the "pts" cell of player rows, and only when the table
      // has one.
      if (row.kind == "player" && table.pointsMark && std::string(table.columns[i].key) == "pts")
        h.element("small", {{"class", "season-mark"}}, " " + tr(core_, *table.pointsMark));
      h.close("td");
    }
    h.close("tr");
  }
  h.close("tbody").close("table").close("div");
  h.close("section");
}

void SeasonPage::renderHistory(Html& h, const Json& history) const {
  const Json roster = Json::array();
  const stats::SeasonModel season(history, core_.cachedArchives, core_.CURRENT_SEASON, roster);
  h.open("section", {{"id", "season-history"}, {"class", "match-summary season-history"}});
  h.open("div", {{"class", "match-modal-row details-toolbar"}});
  renderSelector(h, history);
  h.close("div");
  // The raw list of the selected season is used here, not aggregated rows.
  const Json& list = season.browseSeasonHistoryRaw(selection_);
  if (!list.is_array() || list.empty()) {
    h.element("p", {{"class", "box-empty"}}, core_._tkT("hist.empty", "Aucun match enregistré pour cette saison."));
    h.close("section");
    return;
  }
  h.open("ul", {{"class", "season-matches"}});
  for (const Json& m : list) {
    const std::string id = stats::matchIdText(m);
    // A match with no id text is skipped, since its button could not open it.
    if (id.empty()) continue;
    const stats::MatchFacts facts = stats::readMatch(m);
    // A missing score counts as 0, so a match with no scores appears as a draw, "0 – 0". A 50 to
    // 48 match gets "is-win" and "50 – 48". `lround` turns 49.5 into 50.
    const double us = facts.scoreUs.value_or(0), opp = facts.scoreOpp.value_or(0);
    const char* result = us > opp ? "is-win" : us < opp ? "is-loss" : "is-draw";
    const std::string score = std::to_string(std::lround(us)) + " – " + std::to_string(std::lround(opp));
    // The date shows only its first ten characters, and the opponent its text or nothing.
    h.open("li", {})
        .open("button", {{"class", std::string("season-match ") + result}, {"data-action", "match-view"},
                         {"data-args", Json({{"id", id}}).dump()}})
        .element("span", {{"class", "season-match-date"}}, text(m, "date").substr(0, 10))
        .element("span", {{"class", "season-match-opponent"}}, text(m, "opponent"))
        .element("strong", {{"class", "season-match-score"}}, score)
        .close("button")
        .close("li");
  }
  h.close("ul").close("section");
}

}  // namespace troka
