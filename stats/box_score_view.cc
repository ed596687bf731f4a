/*
 * Turns a BoxTable into HTML through the Html builder, and draws the sortable column headers that
 * some tables use. A column's header is translated through the core only when it has a translation
 * key. Each BoxTableRow becomes one table row, and its kind, on-court flag and each cell's tone
 * become CSS classes.
 */
#include "stats/box_score_view.h"

#include "base/html.h"
#include "core/core.h"

namespace troka::stats {

void renderBoxScore(Html& h, const Core& core, const BoxTable& table, bool sticky, const std::string& emptyMessage) {
  const Core& c = core;
  if (table.rows.empty()) {
    h.element("p", {{"class", "box-empty"}},
              emptyMessage.empty() ? c._tkT("h.41c95abf", "Aucune stat encore.") : emptyMessage);
    return;
  }
  h.open("div", {{"class", "box-scroll"}})
      .open("table", {{"class", sticky ? "box-score is-sticky" : "box-score"}})
      .open("thead")
      .open("tr");
  for (const std::string& key : table.columns) {
    // Each key in table.columns must be one findBoxColumn knows, since its result is dereferenced
    // directly; an empty headerKey keeps the French header as it is.
    const BoxColumn& col = *findBoxColumn(key);
    const std::string header = *col.headerKey ? c._tkT(col.headerKey, col.header) : col.header;
    h.element("th", {{"scope", "col"}, {"class", "box-" + key}}, header);
  }
  h.close("tr").close("thead").open("tbody");
  for (const BoxTableRow& row : table.rows) {
    std::string cls = "box-row is-" + row.kind;
    if (row.onCourt) cls += " is-on-court";
    h.open("tr", {{"class", cls}});
    // cells[i] pairs with columns[i], so a row may not hold more cells than the table has columns;
    // the first cell becomes the row's header.
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const BoxCell& cell = row.cells[i];
      const std::string tone = cell.tone.empty() ? "" : " tone-" + cell.tone;
      if (i == 0)
        h.element("th", {{"scope", "row"}, {"class", "box-" + table.columns[i] + tone}}, cell.text);
      else
        h.element("td", {{"class", "box-" + table.columns[i] + tone}}, cell.text);
    }
    h.close("tr");
  }
  h.close("tbody").close("table").close("div");
}

void renderSortHeader(Html& h, const std::string& key, const std::string& label, const std::string& tooltip,
                      const std::string& action, const std::string& sortKey, bool desc) {
  const bool sorted = key == sortKey;
  // The aria-sort value and the arrow both follow whether this column is the current sort key.
  // data-args passes {"key": key} as JSON to the action.
  h.open("th", {{"scope", "col"},
                {"class", "box-" + key},
                {"title", tooltip.empty() ? std::nullopt : std::optional<std::string_view>(tooltip)},
                {"aria-sort", sorted ? (desc ? "descending" : "ascending") : "none"}})
      .element("button", {{"class", "details-sort"}, {"data-action", action}, {"data-args", Json({{"key", key}}).dump()}},
               label + (sorted ? (desc ? " ▼" : " ▲") : ""))
      .close("th");
}

}  // namespace troka::stats
