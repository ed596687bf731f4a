/*
 * Picks the summary's highlight cards. It first keeps the rows that played. Then, for each stat in
 * a fixed order, it finds the best value, the first row holding it and whether the best is shared.
 * A card is dropped when all values are equal or, except for +/-, when the best is not positive.
 */
#include "stats/highlights.h"

#include <algorithm>

#include "stats/evaluation.h"
#include "stats/rounding.h"

namespace troka::stats {

std::vector<Highlight> summaryHighlights(const std::vector<BoxRow>& rows) {
  std::vector<std::size_t> played;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Counters& c = rows[i].stats;
    // A row whose only figures are steals, blocks or fouls, and that is not on court, counts as
    // not played.
    if (c.pts > 0 || c.ast > 0 || c.rebounds() > 0 || c.min > 0 || c.timePlayed > 0 || rows[i].onCourt)
      played.push_back(i);
  }
  std::vector<Highlight> out;
  const auto card = [&](const char* kind, auto value) {
    if (played.empty()) return;
    double best = value(rows[played[0]].stats), worst = best;
    std::size_t first = played[0];
    int atBest = 0;
    for (std::size_t i : played) {
      const double v = value(rows[i].stats);
      // Only a strictly greater value moves `first`, so on a shared best the earliest row keeps
      // the card.
      if (v > best) best = v, first = i;
      worst = std::min(worst, v);
    }
    for (std::size_t i : played) atBest += value(rows[i].stats) == best;
    if (best == worst) return;
    if (std::string(kind) != "pm" && best <= 0) return;
    out.push_back({kind, first, best, atBest > 1});
  };
  card("pts", [](const Counters& c) { return c.pts; });
  card("reb", [](const Counters& c) { return c.rebounds(); });
  card("ast", [](const Counters& c) { return c.ast; });
  card("stl", [](const Counters& c) { return c.stl; });
  // Rounded to one decimal, so rows that would show the same evaluation count as tied.
  card("eval", [](const Counters& c) { return roundHalfUp(calcEVAL(c), 1); });
  card("pm", [](const Counters& c) { return c.pm; });
  return out;
}

}  // namespace troka::stats
