/*
 * Sums a season's matches into the records of SeasonTeamTotals. Each non-forfeit match feeds our
 * overall totals, and a detailed match also feeds our detailed totals. A detailed match that
 * carries opponent totals feeds the opponent record. It also feeds the paired rebound records, and
 * the shot/rebound/turnover records, as far as its opponent coverage allows.
 */
#include "stats/season_totals.h"

#include "stats/match_classification.h"
#include "stats/match_facts.h"
#include "stats/team_context.h"

namespace troka::stats {
namespace {

using C = Counters;

void addTotals(Counters& into, const Counters& add) {
  addCounters(into, add,
              {&C::pts, &C::pm2, &C::pa2, &C::pm3, &C::pa3, &C::ftm, &C::fta, &C::oreb, &C::dreb,
               &C::ast, &C::stl, &C::blk, &C::tov, &C::pf});
}

void addTotals(std::optional<Counters>& into, const Counters& add) {
  // An unset record is emplaced before its first sum, so a record stays nullopt only when no match
  // reached it.
  addTotals(into ? *into : into.emplace(), add);
}

}  // namespace

SeasonTeamTotals seasonTeamTotals(const MatchList& matches) {
  SeasonTeamTotals out;
  for (const Json* match : matches) {
    const MatchFacts facts = readMatch(*match);
    if (isForfeit(facts)) continue;
    ++out.played;
    Counters us = match_detail::teamTotals(facts);
    // The team bucket's oreb, dreb and tov are added before any record takes `us`, so every record
    // of our side includes them.
    analytics::addTeamStats(us, facts);
    addTotals(out.us, us);
    // Non-detailed matches, such as team entries, stop here and count only towards `played` and
    // `us`.
    if (!isDetailedMatch(facts)) continue;
    ++out.detailed;
    addTotals(out.usDet, us);
    if (!facts.opp) continue;
    ++out.oppMatches;
    addTotals(out.opp, *facts.opp);
    if (analytics::oppCoverage(facts).reb) {
      ++out.rebGames;
      addTotals(out.usReb, us);
      addTotals(out.oppReb, *facts.opp);
    }
    if (analytics::oppCovers(facts, {OppFamily::Shots, OppFamily::Rebounds, OppFamily::Turnovers})) {
      ++out.derGames;
      addTotals(out.usDer, us);
      addTotals(out.oppDer, *facts.opp);
    }
  }
  return out;
}

}  // namespace troka::stats
