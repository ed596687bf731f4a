// The season statistics table over a full season of detailed matches: 40 match records of 600
// recorded actions each, 12 players per match, rows built from the actions as the console writes
// them. The older ten records carry no uid on their rows, so identity falls back on the names.
// Each iteration reads the records from scratch: the season's rows, their sort and every cell of
// the table; then the same for one quarter, whose lines are rebuilt from the play-by-play.
//   build/bench/season_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "stats/season_model.h"
#include "stats/season_rows.h"
#include "stats/season_sort.h"
#include "stats/season_table.h"
#include "stats/season_totals.h"

namespace troka::stats {
namespace {

// A season of 40 matches of 600 actions each, over a roster of 12 players.
constexpr int kMatches = 40;
constexpr int kActions = 600;
constexpr int kPlayers = 12;

const char* const kNames[kPlayers] = {"Léa Martin",   "Inès Dubois",  "Zoé Petit",     "Manon Leroy",
                                      "Chloé Moreau", "Jade Simon",   "Louise Michel", "Emma Garcia",
                                      "Alice Roux",   "Lina Fournier", "Rose Girard",  "Anna Bonnet"};

// Ids 4 to 15 and uids p_0 to p_11, matching the ids and uids that matchRecord writes on its rows.
Json roster() {
  Json players = Json::array();
  for (int i = 0; i < kPlayers; ++i)
    players.push_back({{"id", 4 + i}, {"name", kNames[i]}, {"uid", "p_" + std::to_string(i)}});
  return players;
}

// "[Q2 7:32]" for the action at `index` of a match spread evenly over four 10-minute quarters.
std::string timeTag(int index) {
  // Example: index 599 gives quarter 1 + 2396/600 = 4, and left = 599 - 149*600/150 = 3, so the
  // tag is "[Q4 0:03]". Index 0 gives "[Q1 9:59]".
  const int quarter = 1 + index * 4 / kActions;
  // Each of a quarter's 150 actions moves the clock back 4 seconds from 599.
  const int left = 599 - (index % (kActions / 4)) * 600 / (kActions / 4);
  return "[Q" + std::to_string(quarter) + " " + std::to_string(left / 60) + ":" +
         (left % 60 < 10 ? "0" : "") + std::to_string(left % 60) + "]";
}

// One match: the play-by-play stored newest first and the rows its actions add up to.
Json matchRecord(int number, std::mt19937& random) {
  // Running totals per player, filled from the same draws that write the play-by-play, so the rows
  // always agree with it.
  struct Line {
    int pts = 0, pm2 = 0, pa2 = 0, pm3 = 0, pa3 = 0, ftm = 0, fta = 0;
    int ast = 0, oreb = 0, dreb = 0, tov = 0, stl = 0, blk = 0, pf = 0, fd = 0;
  };
  Line lines[kPlayers];
  static const char* const kTypes[] = {"2PM", "2PA", "3PM", "3PA", "FTM", "FTA", "OREB", "DREB",
                                       "STL", "BLK", "TOV", "PF",  "OPP_SCORE", "OPP_MISS",
                                       "SUB_OUT", "SUB_IN"};
  // Each action draws one of the 16 types and one of the 12 players, both uniformly. OPP_MISS,
  // SUB_OUT and SUB_IN change no counter.
  std::uniform_int_distribution<int> typeOf(0, std::size(kTypes) - 1), who(0, kPlayers - 1);
  Json oldestFirst = Json::array();
  int scoreUs = 0, scoreOpp = 0;
  for (int i = 0; i < kActions; ++i) {
    const std::string type = kTypes[typeOf(random)];
    const int p = who(random);
    Line& l = lines[p];
    Json data = {{"type", type}, {"playerId", 4 + p}};
    if (type == "2PM") l.pts += 2, ++l.pm2, ++l.pa2, scoreUs += 2;
    if (type == "2PA") ++l.pa2;
    if (type == "3PM") l.pts += 3, ++l.pm3, ++l.pa3, scoreUs += 3;
    if (type == "3PA") ++l.pa3;
    if (type == "FTM") ++l.pts, ++l.ftm, ++l.fta, ++scoreUs;
    if (type == "FTA") ++l.fta;
    if (type == "OREB") ++l.oreb;
    if (type == "DREB") ++l.dreb;
    if (type == "STL") ++l.stl;
    if (type == "BLK") ++l.blk;
    if (type == "TOV") ++l.tov;
    if (type == "PF") ++l.pf;
    // Only opponent scores carry a "val", and each adds 2 to scoreOpp.
    if (type == "OPP_SCORE") data["val"] = 2, scoreOpp += 2;
    // Each made field goal credits an assist to the next player in roster order, wrapping around:
    // player 11 (id 15) passes to player 0 (id 4).
    if (type == "2PM" || type == "3PM") {
      const int passer = (p + 1) % kPlayers;
      data["assistId"] = 4 + passer;
      ++lines[passer].ast;
    }
    // Both made and missed free throws record the shooter as the player who drew the foul.
    if (type == "FTM" || type == "FTA") {
      data["drawnById"] = 4 + p;
      ++l.fd;
    }
    // Each entry stores the running score after its own action.
    oldestFirst.push_back({{"time", timeTag(i)}, {"scoreUs", scoreUs}, {"scoreOpp", scoreOpp},
                           {"actionData", std::move(data)}});
  }
  // Reversing gives the newest-first order. The elements are moved out, and oldestFirst is not
  // used afterwards.
  Json pbp = Json::array();
  for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) pbp.push_back(std::move(*it));

  Json rows = Json::array();
  for (int p = 0; p < kPlayers; ++p) {
    const Line& l = lines[p];
    // 2400 seconds with five players on court, split evenly over 12 players: 1000 seconds each,
    // shown as 16 minutes.
    const int seconds = 2400 * 5 / kPlayers;
    Json row = {{"id", 4 + p},
                {"name", kNames[p]},
                {"status", p < 5 ? "court" : "bench"},
                {"stats",
                 {{"pts", l.pts}, {"pm2", l.pm2}, {"pa2", l.pa2}, {"pm3", l.pm3}, {"pa3", l.pa3},
                  {"ftm", l.ftm}, {"fta", l.fta}, {"ast", l.ast}, {"oreb", l.oreb}, {"dreb", l.dreb},
                  {"tov", l.tov}, {"stl", l.stl}, {"blk", l.blk}, {"pf", l.pf}, {"fd", l.fd},
                  {"pm", scoreUs - scoreOpp}, {"timePlayed", seconds}, {"min", seconds / 60}}}};
    // Records numbered 0 to 9 get no uid, so the season rows must identify those players by name.
    if (number >= 10) row["uid"] = "p_" + std::to_string(p);
    rows.push_back(std::move(row));
  }
  // Ids differ only by match number, so each of the 40 records is distinct.
  return {{"id", 1700000000000LL + number},
          {"date", "12/10/2024"},
          {"opponent", "Adversaire " + std::to_string(number)},
          {"scoreUs", scoreUs},
          {"scoreOpp", scoreOpp},
          {"stats", std::move(rows)},
          {"pbp", std::move(pbp)}};
}

// The fixed seed makes every run build the same 40 records. Matches are built from number 39 down
// to 0, so the ten records without uids sit at the end of history.
struct Season {
  Season() {
    std::mt19937 random(2025);
    for (int i = kMatches - 1; i >= 0; --i) history.push_back(matchRecord(i, random));
  }
  Json history = Json::array();
  Json archives = Json::object();
  Json team = roster();
  // Declared after history, archives and team, so those members are already initialised when model
  // is constructed from them.
  SeasonModel model{history, archives, "2024-2025", team};
};

// Period 0 covers the whole season and period 3 covers a single quarter. Rows are aggregated,
// sorted on "pts" in Average mode and turned into table cells, all inside the timed call.
void seasonTableOnce(const Season& season, int period, benchmark::State& state) {
  SeasonTableScope scope;
  scope.period = period;
  SeasonRows rows = aggregateSeasonRows(season.model.browseSeasonHistory("current"),
                                        season.model.browseSeasonRoster("current"), scope);
  sortSeasonRows(rows.rows, "pts", true, SeasonMode::Average);
  const SeasonTable table = seasonTable(rows, SeasonMode::Average);
  benchmark::DoNotOptimize(table);
  // Any count other than 13 rows (the 12 players plus one more) flags the benchmark as failed,
  // while the loop keeps running.
  if (table.rows.size() != kPlayers + 1) state.SkipWithError("a player row is missing");
}

void BM_SeasonTable(benchmark::State& state) {
  const Season season;
  for (auto _ : state) seasonTableOnce(season, 0, state);
}
BENCHMARK(BM_SeasonTable)->Unit(benchmark::kMillisecond);

void BM_SeasonTableQuarter(benchmark::State& state) {
  const Season season;
  for (auto _ : state) seasonTableOnce(season, 3, state);
}
BENCHMARK(BM_SeasonTableQuarter)->Unit(benchmark::kMillisecond);

// Team totals are read straight from the model's history, without the row aggregation or sorting.
void BM_SeasonTeamTotals(benchmark::State& state) {
  const Season season;
  for (auto _ : state) benchmark::DoNotOptimize(seasonTeamTotals(season.model.getHistory()));
}
BENCHMARK(BM_SeasonTeamTotals)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace troka::stats

BENCHMARK_MAIN();
