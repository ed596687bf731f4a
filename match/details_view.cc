// The finished match's markup: header with the neighbouring matches, toolbar, and the box score
// with sortable headers, the MVP crown and, in edit mode, the correction fields.
#include <algorithm>

#include "base/html.h"
#include "core/core.h"
#include "core/nav/guards.h"
#include "match/details_page.h"
#include "match/end_summary.h"
#include "stats/box_score.h"
#include "stats/box_score_view.h"
#include "stats/display.h"
#include "stats/evaluation.h"
#include "stats/glossary.h"
#include "stats/match_classification.h"
#include "stats/match_facts.h"

namespace troka {
namespace {

// `data-args` carries the action arguments as serialized JSON, which the page protocol reads back
// through `e.arg`.
std::string args(const Json& j) { return j.dump(); }

// Each search resumes after the text just inserted, so a replacement that contains `from` is not
// replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// made / attempted of a percentage column.
std::optional<std::pair<double, double>> ratioOf(const std::string& key, const stats::Counters& c) {
  // The field-goal ratio combines two- and three-pointers and leaves out free throws. A key with
  // no ratio gives nullopt, which is what tells edit cells and titles apart from other columns.
  if (key == "fgpct") return std::pair(c.pm2 + c.pm3, c.pa2 + c.pa3);
  if (key == "pct2") return std::pair(c.pm2, c.pa2);
  if (key == "pct3") return std::pair(c.pm3, c.pa3);
  if (key == "pctft") return std::pair(c.ftm, c.fta);
  return std::nullopt;
}


}  // namespace

// The header reads the stored match, not the repaired copy; the score comes from `matchResult`.
void DetailsPage::renderHeader(Html& h, const Located& where) const {
  const Json& m = where.match;
  const match::MatchResult result = match::matchResult(m);
  const std::string type = m.value("type", Json()).is_string() ? m["type"].get<std::string>() : "";
  const std::string date = m.value("date", Json()).is_string() ? m["date"].get<std::string>() : "";
  h.open("div", {{"class", "match-setup-card details-head"}});
  h.open("div", {{"class", "details-nav"}});
  // With the list newest first, a higher index is an older match, so "previous" sends step 1 and
  // appears only when one exists.
  if (where.index + 1 < where.count)
    h.element("button", {{"class", "btn btn-ghost details-older"}, {"data-action", "details-nav"},
                         {"data-args", args({{"step", "1"}})}, {"title", core_._tkT("nav.prevMatch", "Match précédent")},
                         {"aria-label", core_._tkT("nav.prevMatch", "Match précédent")}},
              "‹");
  // A missing type falls back to the translated "Match", and the date is added only when present.
  // Example: "Championnat • 14/03/2026 20:30".
  h.element("p", {{"class", "details-context"}},
            (type.empty() ? core_._tkT("ui.match", "Match") : type) + (date.empty() ? "" : " • " + date));
  // At index 0 (the newest match) there is no newer button.
  if (where.index > 0)
    h.element("button", {{"class", "btn btn-ghost details-newer"}, {"data-action", "details-nav"},
                         {"data-args", args({{"step", "-1"}})}, {"title", core_._tkT("nav.nextMatch", "Match suivant")},
                         {"aria-label", core_._tkT("nav.nextMatch", "Match suivant")}},
              "›");
  h.close("div");
  // The opponent paragraph is left empty when the stored opponent is not a string.
  h.open("div", {{"class", "summary-scoreline"}})
      .element("strong", {{"class", "summary-us"}}, std::to_string(result.us))
      .element("span", {{"class", "summary-badge"}}, "–")
      .element("strong", {{"class", "summary-opp"}}, std::to_string(result.opp))
      .close("div")
      .element("p", {{"class", "summary-opponent"}}, m.value("opponent", Json()).is_string() ? m["opponent"].get<std::string>() : "")
      .close("div");
}

void DetailsPage::renderToolbar(Html& h) const {
  // The button label is "Match" for the whole game, or "Q1" to "Q4" for a period.
  const std::string periodLabel =
      period_ == 0 ? core_._tkT("ui.match", "Match") : "Q" + std::to_string(period_);
  h.open("div", {{"class", "match-modal-row details-toolbar"}});
  h.element("button", {{"class", "btn btn-ghost"}, {"id", "details-period"}, {"data-action", "details-period-menu"},
                       {"aria-expanded", periodDialog_ ? "true" : "false"}},
            core_._tkT("filter.period", "Période") + " (" + periodLabel + ")");
  h.element("button", {{"class", "btn btn-ghost"}, {"id", "details-glossary"}, {"data-action", "details-glossary"},
                       {"aria-expanded", glossary_ ? "true" : "false"}, {"title", core_._tkT("lx.title", "Lexique et formules")}},
            "📖 " + core_._tkT("lx.open", "Lexique"));
  // Edit and export appear only for staff; the handlers check the role again when the actions
  // arrive.
  if (trokaIsStaff(core_)) {
    h.element("button", {{"class", editMode_ ? "btn btn-warning" : "btn btn-ghost"}, {"id", "details-edit"},
                         {"data-action", "details-edit"}},
              editMode_ ? core_._tkT("ui.saveCaps", "SAUVER") : core_._tkT("ui.editShort", "Édit"));
    h.element("button", {{"class", "btn btn-ghost"}, {"id", "details-export"}, {"data-action", "details-export-menu"},
                         {"aria-expanded", exportDialog_ ? "true" : "false"}},
              core_._tkT("ui.exportShort", "Export"));
  }
  h.close("div");
  if (periodDialog_) {
    h.open("div", {{"class", "match-setup-card details-dialog"}, {"role", "dialog"}, {"id", "details-period-dialog"}})
        .element("h3", {}, core_._tkT("filter.period", "Période"));
    // The whole-match button sends "all", which the period handler turns into 0.
    h.element("button", {{"class", period_ == 0 ? "btn btn-primary" : "btn btn-ghost"}, {"data-action", "details-period"},
                         {"data-args", args({{"q", "all"}})}},
              core_._tkT("filter.wholeGame", "Tout le match"));
    for (int q = 1; q <= 4; ++q)
      h.element("button", {{"class", period_ == q ? "btn btn-primary" : "btn btn-ghost"}, {"data-action", "details-period"},
                           {"data-args", args({{"q", std::to_string(q)}})}},
                "Q" + std::to_string(q));
    h.close("div");
  }
  if (glossary_) {
    h.open("div", {{"class", "match-setup-card details-dialog"}, {"role", "dialog"}, {"id", "details-glossary-dialog"}})
        .element("h3", {}, core_._tkT(std::string(stats::kGlossaryTitle.key), std::string(stats::kGlossaryTitle.fr)))
        .open("dl", {{"class", "details-glossary"}});
    // Only the meanings are translated; the terms are shown as they stand.
    for (const stats::GlossaryEntry& e : stats::boxScoreGlossary())
      h.element("dt", {}, e.term).element("dd", {}, core_._tkT(std::string(e.meaning.key), std::string(e.meaning.fr)));
    h.close("dl").close("div");
  }
  if (exportDialog_) {
    h.open("div", {{"class", "match-setup-card details-dialog"}, {"role", "dialog"}, {"id", "details-export-dialog"}})
        .element("h3", {}, core_._tkT("common.export", "Exporter"))
        .element("button", {{"class", "btn btn-primary"}, {"id", "details-csv"}, {"data-action", "details-csv"}},
                 core_._tkT("sa.exportCsv", "Export CSV"))
        .close("div");
  }
}

void DetailsPage::renderEditCell(Html& h, const std::string& key, const stats::BoxRow& row) const {
  // Each input shows the value already typed for this row and field if there is one. Otherwise it
  // shows the current counter: court time for time fields (empty at zero), or the number truncated
  // to a whole value.
  const auto field = [&](const char* name, double value, bool time = false) {
    const auto typed = typed_.find({row.id, name});
    const std::string shown = typed != typed_.end() ? typed->second
                              : time                ? (value > 0 ? stats::formatCourtTime(value) : "")
                                                    : std::to_string(static_cast<long>(value));
    const std::string fieldArgs = args({{"id", std::to_string(row.id)}, {"field", name}});
    const std::string label = std::string(name) + " #" + std::to_string(row.id);
    h.empty("input", {{"class", "troka-input details-input"}, {"data-action", "details-edit-field"},
                      {"data-args", fieldArgs}, {"aria-label", label}, {"value", shown},
                      {"type", time ? "text" : "number"},
                      {"placeholder", time ? std::optional<std::string_view>("0:00") : std::nullopt},
                      {"maxlength", time ? std::optional<std::string_view>("7") : std::nullopt},
                      {"min", time ? std::nullopt : std::optional<std::string_view>("0")}});
  };
  const stats::Counters& c = row.stats;
  h.open("td", {{"class", "box-" + key + " is-editing"}});
  // Paired columns show two inputs joined by "/". The oreb and dreb columns show an arrow, because
  // both are edited in the reb pair. `min` edits "time" from `timePlayed`, or falls back to 60 ×
  // min: 13 min gives 780 s. Ratio columns show "auto" because they are derived, and anything else
  // shows a dash.
  if (key == "pts") field("pts", c.pts);
  else if (key == "ast") field("ast", c.ast);
  else if (key == "stl") field("stl", c.stl);
  else if (key == "blk") field("blk", c.blk);
  else if (key == "tov") field("tov", c.tov);
  else if (key == "pf") field("pf", c.pf);
  else if (key == "fd") field("fd", c.fd);
  else if (key == "fg2") field("pm2", c.pm2), h.text("/"), field("pa2", c.pa2);
  else if (key == "fg3") field("pm3", c.pm3), h.text("/"), field("pa3", c.pa3);
  else if (key == "ft") field("ftm", c.ftm), h.text("/"), field("fta", c.fta);
  else if (key == "reb") field("oreb", c.oreb), h.text("/"), field("dreb", c.dreb);
  else if (key == "oreb" || key == "dreb") h.text("↑");
  else if (key == "min") field("time", c.timePlayed > 0 ? c.timePlayed : 60 * c.min, true);
  else if (ratioOf(key, c)) h.text("auto");
  else h.text("-");
  h.close("td");
}

void DetailsPage::renderTable(Html& h, const Json& match, const std::vector<stats::BoxRow>& rows) const {
  // The facts come from the repaired match, so evaluation and the team totals use healed numbers
  // and repaired time.
  const stats::MatchFacts facts = stats::readMatch(match);
  const bool detailed = stats::blocks::isDetailed(facts);
  // The fd column is hidden unless edit mode is on or some shown row has a drawn foul, so it
  // appears for the whole match or Q2 but not in Q1.
  const bool anyFoulDrawn = std::any_of(rows.begin(), rows.end(), [](const stats::BoxRow& r) { return r.stats.fd > 0; });
  std::vector<std::string> columns;
  for (const std::string& key : stats::boxPreset("us"))
    if (key != "fd" || editMode_ || anyFoulDrawn) columns.push_back(key);
  stats::BoxStyle style;
  style.dash = "-";
  style.evalOneDecimal = true;
  // The evaluation column, like the crown below, appears only when the match has detailed stats.
  style.evalShown = detailed;
  style.totalTime = true;
  style.totalEvalOfRows = true;
  style.markOnCourt = false;
  style.pairsAlways = true;
  // The team row is passed only for the whole match; with a period there is no team bucket and no
  // "ÉQUIPE" row.
  const std::optional<stats::TeamBucket> team =
      period_ == 0 ? std::optional<stats::TeamBucket>(facts.teamUs) : std::nullopt;
  // The crown: the first row shown with the strictly highest evaluation, above 0.
  std::optional<std::size_t> mvp;
  // The comparison is strict, so the first row in the current sort order wins a tie, and a best
  // evaluation of 0 or less gives no crown.
  if (detailed) {
    double best = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double e = stats::calcEVAL(rows[i].stats);
      if (e > best) best = e, mvp = i;
    }
  }
  // With no rows, only the "no stats" message is shown and no table is built.
  if (rows.empty()) {
    h.element("p", {{"class", "box-empty"}}, core_._tkT("h.41c95abf", "Aucune stat encore."));
    return;
  }
  const stats::BoxTable styled = stats::boxScoreTable(rows, "us", columns, team, core_._tkT("x.5c6505ae", "TOTAL"),
                                                      core_._tkT("team.teamRow", "ÉQUIPE"), style);
  h.open("div", {{"class", "box-scroll"}})
      .open("table", {{"class", "box-score is-sticky details-table"}, {"id", "details-table"}})
      .open("thead")
      .open("tr");
  for (const std::string& key : styled.columns) {
    // The column is dereferenced directly, relying on every column in the "us" preset being one
    // that `findBoxColumn` knows.
    const stats::BoxColumn& col = *stats::findBoxColumn(key);
    // An empty header key means the header is used as written, without translation.
    const std::string header = *col.headerKey ? core_._tkT(col.headerKey, col.header) : col.header;
    stats::renderSortHeader(h, key, header, "", "details-sort", sort_.key, sort_.desc);
  }
  h.close("tr").close("thead").open("tbody");
  for (std::size_t r = 0; r < styled.rows.size(); ++r) {
    const stats::BoxTableRow& row = styled.rows[r];
    // Player rows are paired with `rows` by position. A row of another kind, or past the end of
    // `rows`, gets no player: an empty data-id, no crown, no edit cell and no title.
    const stats::BoxRow* player = row.kind == "player" && r < rows.size() ? &rows[r] : nullptr;
    h.open("tr", {{"class", "box-row is-" + row.kind}, {"data-id", player ? std::to_string(player->id) : ""}});
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const std::string& key = styled.columns[i];
      const stats::BoxCell& cell = row.cells[i];
      const std::string tone = cell.tone.empty() ? "" : " tone-" + cell.tone;
      if (i == 0) {
        h.open("th", {{"scope", "row"}, {"class", "box-name" + tone}}).text(cell.text);
        if (player && mvp && *mvp == r)
          h.element("span", {{"class", "details-mvp"}, {"title", core_._tkT("h.ba10498f", "MVP du Match")},
                             {"aria-label", core_._tkT("h.ba10498f", "MVP du Match")}},
                    " 👑");
        // The coach's technical fouls appear on the team row only, which exists only for the whole
        // match.
        if (row.kind == "team" && team && team->techCoach > 0)
          h.element("span", {{"class", "details-coach-tech"}},
                    " " + core_._tkT("team.coachTechShort", "T. coach") + " " + stats::formatNumber(team->techCoach));
        h.close("th");
        continue;
      }
      // In edit mode every cell of a player row after the name becomes an edit cell; the team and
      // total rows stay read-only.
      if (player && editMode_) {
        renderEditCell(h, key, *player);
        continue;
      }
      std::string cls = "box-" + key + tone;
      // Four or more personal fouls mark the cell as foul trouble.
      if (player && key == "pf" && player->stats.pf >= 4) cls += " is-foul-trouble";
      std::string title;
      // The title is set only when there were attempts. Example: 2 made of 3 gives "2/3 réussis",
      // while a player with no shot gets no title.
      if (player)
        if (const auto ratio = ratioOf(key, player->stats); ratio && ratio->second > 0)
          title = replaceAll(replaceAll(core_._tkT("m.madeOf", "{made}/{att} réussis"), "{made}",
                                        stats::formatNumber(ratio->first)),
                             "{att}", stats::formatNumber(ratio->second));
      // An empty title is passed as nullopt, so the attribute is left out.
      h.element("td", {{"class", cls}, {"title", title.empty() ? std::nullopt : std::optional<std::string_view>(title)}},
                cell.text);
    }
    h.close("tr");
  }
  h.close("tbody").close("table").close("div");
}

void DetailsPage::render(Html& h) const {
  h.open("section", {{"id", "match-details-content"}, {"class", "match-summary match-details"}});
  // The match is found again on every render, so a missing or unset `viewedId_` shows the empty
  // message.
  const auto where = locate(viewedId_);
  if (!where) {
    h.element("p", {{"class", "drafts-empty"}}, core_._tkT("h.fb9df154", "Aucune stat enregistrée."));
    h.close("section");
    return;
  }
  renderHeader(h, *where);
  renderToolbar(h);
  // Repairs are recomputed for display on every render, even for archives and non-staff users,
  // whose repairs are never stored.
  const Json match = repaired(*where);
  renderTable(h, match, shownRows(match));
  h.close("section");
}

}  // namespace troka
