/*
 * Recomputes the time on court stored in a match's JSON from its lineup stints. The match's own
 * options are read once, every `lineups` entry becomes a Stint, and each stat row's numeric `id`
 * is looked up in every stint's players, summing `stintLength` under those options.
 */
#include "match/past_match_repairs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "match/clock.h"
#include "match/match_json.h"
#include "match/match_options.h"

namespace troka::match {

bool repairMatchPlayTime(Json& match) {
  if (!match.is_object()) return false;
  const Json lineups = match.value("lineups", Json());
  Json* rows = match.contains("stats") && match["stats"].is_array() ? &match["stats"] : nullptr;
  if (!lineups.is_array() || lineups.empty() || !rows || rows->empty()) return false;
  const MatchOpts opts = applyMatchOpts(match.value("matchOpts", Json()));
  std::vector<Stint> stints;
  for (const Json& s : lineups) stints.push_back(stintFromJson(s));
  bool changed = false;
  for (Json& row : *rows) {
    if (!row.is_object() || !row.value("id", Json()).is_number()) continue;
    // The id is read as a double and truncated, so an id stored as 4.0 matches player 4.
    const int id = static_cast<int>(row["id"].get<double>());
    int total = 0;
    for (const Stint& stint : stints)
      if (std::find(stint.players.begin(), stint.players.end(), id) != stint.players.end())
        total += stintLength(opts, stint);
    // A player found in no stint sums to 0, so his stored time stays as it was.
    if (total <= 0) continue;
    Json& line = row["stats"];
    if (!line.is_object()) line = Json::object();
    const Json stored = line.value("timePlayed", Json());
    // The exact comparison is what lets a second pass over a repaired match answer false.
    if (stored.is_number() && stored.get<double>() == total) continue;
    line["timePlayed"] = total;
    // Minutes are rounded to nearest with halves away from zero: 630 s gives 10.5 and then 11,
    // while 600 s gives 10.
    line["min"] = static_cast<int>(std::lround(total / 60.0));
    changed = true;
  }
  return changed;
}

}  // namespace troka::match
