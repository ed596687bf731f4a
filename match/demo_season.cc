#include "match/demo_season.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

#include "match/demo_game.h"
#include "match/match_record.h"
#include "match/match_setup.h"

namespace troka::match {
namespace {

namespace chr = std::chrono;

// Weeks after the second Saturday of September: the autumn's twelve weekends, so that from
// December on every match of the season already lies in the past.
constexpr int kWeeks[kDemoSeasonMatchCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr const char* kOpponents[kDemoSeasonMatchCount] = {
    "US Saint-Priest", "BC Villefranche", "AL Échirolles",  "CS Meyzieu",
    "JA Vienne",       "Étoile de Voiron", "SO Givors",     "ES Chaponnay",
    "AS Caluire",      "BC Annecy",        "Union Bourg Sud", "ASPTT Grenoble"};
// Home matches tip off on Saturday at 20:30, away ones on Sunday at 15:30; a match is closed
// about two hours later.
constexpr chr::minutes kHomeTipOff{20 * 60 + 30}, kAwayTipOff{15 * 60 + 30}, kToTheClose{120};

std::optional<int> firstYear(const std::string& season) {
  int first = 0, second = 0;
  char end = 0;
  if (std::sscanf(season.c_str(), "%4d-%4d%c", &first, &second, &end) != 2 || second != first + 1)
    return std::nullopt;
  return first;
}

// The role from a position such as "Ailier Fort (4)", else one by roster order.
int roleOf(const Json& record, std::size_t index) {
  const std::string position = record.value("position", std::string());
  const std::size_t open = position.find('(');
  if (open != std::string::npos && open + 1 < position.size()) {
    const int digit = position[open + 1] - '0';
    if (digit >= 1 && digit <= 5) return digit;
  }
  return static_cast<int>(index % 5) + 1;
}

std::vector<DemoPlayer> playersOf(const Json& rosterPlayers) {
  std::vector<DemoPlayer> players;
  std::set<int> seen;
  if (!rosterPlayers.is_array()) return players;
  for (const Json& record : rosterPlayers) {
    // A jersey number; stored documents may hold it as a whole floating-point number.
    const Json number = record.is_object() ? record.value("id", Json()) : Json();
    if (!number.is_number() || number.get<double>() != std::floor(number.get<double>())) continue;
    const int id = static_cast<int>(number.get<double>());
    if (!seen.insert(id).second) continue;
    // A player's level is his own, season after season.
    DemoDice dice(0x5eed0000u + static_cast<std::uint32_t>(id));
    players.push_back({id, roleOf(record, players.size()), 0.85 + 0.3 * dice.unit()});
  }
  return players;
}

// Tonight's squad: everyone but one or two resting (and never more than twelve), the best of
// each role starting, then the bench by level.
std::vector<DemoPlayer> squadOf(std::vector<DemoPlayer> players, DemoDice& dice) {
  std::size_t resting = players.size() > std::size_t{kMaxSquad} ? players.size() - kMaxSquad : 0;
  if (players.size() - resting > 10 && dice.chance(0.35)) ++resting;
  for (std::size_t n = 0; n < resting; ++n)
    players.erase(players.begin() + dice.between(0, static_cast<int>(players.size()) - 1));
  std::stable_sort(players.begin(), players.end(),
                   [](const DemoPlayer& a, const DemoPlayer& b) { return a.skill > b.skill; });
  std::vector<DemoPlayer> squad;
  const auto take = [&](auto wanted) {
    const auto found = std::find_if(players.begin(), players.end(), wanted);
    if (found == players.end()) return;
    squad.push_back(*found);
    players.erase(found);
  };
  for (int role = 1; role <= 5; ++role) take([role](const DemoPlayer& p) { return p.role == role; });
  while (squad.size() < std::size_t{kStarterCount} && !players.empty())
    take([](const DemoPlayer&) { return true; });
  squad.insert(squad.end(), players.begin(), players.end());
  return squad;
}

std::int64_t millis(chr::sys_time<chr::minutes> time) {
  return chr::duration_cast<chr::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

std::vector<Json> demoSeasonMatches(const Json& rosterPlayers, const std::string& clubShortName,
                                    const std::string& season) {
  const std::optional<int> year = firstYear(season);
  const std::vector<DemoPlayer> players = playersOf(rosterPlayers);
  if (!year || players.size() < std::size_t{kStarterCount}) return {};
  const chr::sys_days firstSaturday{
      chr::year_month_weekday{chr::year{*year}, chr::September, chr::Saturday[2]}};

  std::vector<Json> records;
  for (int i = 0; i < kDemoSeasonMatchCount; ++i) {
    const bool home = i % 2 == 0;
    const chr::sys_days day = firstSaturday + chr::weeks{kWeeks[i]} + chr::days{home ? 0 : 1};
    const chr::sys_time<chr::minutes> tipOff = day + (home ? kHomeTipOff : kAwayTipOff);

    DemoFixture fixture;
    fixture.seed = static_cast<std::uint32_t>(*year) * 100 + static_cast<std::uint32_t>(i) + 1;
    DemoDice dice(fixture.seed ^ 0x9e3779b9u);
    fixture.opponent = kOpponents[i];
    fixture.home = home;
    fixture.squad = squadOf(players, dice);
    fixture.tipOffMs = millis(tipOff);
    fixture.edge = -0.045 + 0.09 * dice.unit() + (home ? 0.015 : -0.015);

    MatchState finished = playDemoMatch(rosterPlayers, fixture, clubShortName);
    finishPlay(finished);
    const chr::year_month_day date{day};
    const chr::hh_mm_ss clock{tipOff - day};
    RecordIdentity identity;
    identity.id = millis(tipOff + kToTheClose);
    identity.date = recordDate(static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                               static_cast<int>(unsigned{date.day()}), static_cast<int>(clock.hours().count()),
                               static_cast<int>(clock.minutes().count()));
    identity.season = season;
    identity.opponent = finished.opponentName;
    records.push_back(buildMatchRecord(finished, identity));
  }
  return records;
}

}  // namespace troka::match
