/*
 * Turns one play-by-play record into counter changes on `MatchState`, either forward with sign +1
 * or backward with -1, through a shared `Count` functor that stops removals at 0.
 * `applyRecordEffect` first handles timeouts and team-side counters. It then sends opponent types
 * to `opponent`, skips substitutions, and passes our team entries and our player records to
 * `ourTeamEntry` and `ourPlayer`; each returns the points the score moved. Opponent totals are
 * created only when counting forward, and the coverage flags in `filmState` are only ever set to
 * true here.
 */
#include "match/record_effect.h"

#include <algorithm>

#include "base/strings.h"
#include "match/console_internal.h"

namespace troka::match {

using namespace internal;

namespace {

// One counter moved by the sign of the effect; taking back never goes below 0.
struct Count {
  int sign = 1;
  void operator()(int& counter, int n = 1) const {
    // A positive sign adds. Any other sign removes with a floor of 0, so taking back 3 from a
    // counter of 1 leaves 0, not -2.
    counter = sign > 0 ? counter + n : std::max(0, counter - n);
  }
};

// The points a score moves by: all of them forward, no more than there are backward.
int scoreMove(int& score, int points, int sign) {
  // Going backward, a score of 1 that loses a 2-point basket moves by 1, and that 1 is what the
  // caller receives in `ScoreChange`. The reported change therefore matches what the score
  // actually lost.
  const int moved = sign > 0 ? points : std::min(points, score);
  score += sign > 0 ? moved : -moved;
  return moved;
}

// Gives `delta` of plus-minus to our players on court when the record was made (those on court
// now when it has no list) and to their stint.
void givePlusMinus(MatchState& state, const ActionData& d, int delta, const EffectScope& scope) {
  // The `courtIds` stored on the record win; without them the players on court now are used.
  const std::vector<int> ids = d.courtIds ? *d.courtIds : onCourtIds(state);
  for (int id : ids) {
    // Ids without a matching player are skipped. Plus-minus is added raw and is never clamped, so
    // it can go negative.
    if (MatchPlayer* p = findPlayer(state, id)) p->stats.pm += delta;
  }
  if (scope.stint) scope.stint->pm += delta;
}

void countAssist(MatchState& state, int assisterId, int scorerId, const Count& count) {
  if (MatchPlayer* assister = findPlayer(state, assisterId)) count(assister->stats.ast);
  const std::string pair = std::to_string(assisterId) + "-" + std::to_string(scorerId);
  // `operator[]` creates the pair at 0 when it is absent. When a count returns to 0 the pair is
  // erased, so no zero-count pairs remain. The key is the assister then the scorer, for example
  // "7-12".
  int& n = state.matchDuos[pair];
  count(n);
  if (n == 0) state.matchDuos.erase(pair);
}

// Each of the two foul counts moves only while the scope says the foul still weighs on it.
void countTeamFoul(int& shown, int& bonus, const EffectScope& scope, const Count& count) {
  if (scope.shownFouls) count(shown);
  if (scope.bonusFouls) count(bonus);
}

// Points a made type is worth on our side: 2, 3 or 1; 0 for the others.
int ourPoints(std::string_view type) {
  return type == "2PM" ? 2 : type == "3PM" ? 3 : type == "FTM" ? 1 : 0;
}
// Attempts-only types of our side: the points the shot was worth.
int ourMiss(std::string_view type) {
  return type == "2PA" ? 2 : type == "3PA" ? 3 : type == "FTA" ? 1 : 0;
}

// Our steal was their turnover; our block their missed two. Their totals are created by the
// first one recorded, and left absent when taking back.
void countOpponentSide(MatchState& state, std::string_view type, const Count& count) {
  if (type != "STL" && type != "BLK") return;
  // Taking back with no opponent totals yet does nothing, so a removal never creates them.
  if (count.sign < 0 && !state.filmState.opp) return;
  TeamTotals& opp = oppTotals(state);
  if (type == "STL") {
    count(opp.tov);
    if (count.sign > 0) state.filmState.oppCoverage.tov = true;
  } else {
    count(opp.pa2);
    if (count.sign > 0) state.filmState.oppCoverage.shots = true;
  }
}

// Our foul's other side: the opponent who drew it.
void countOurFoulVictim(MatchState& state, const ActionData& d, const Count& count) {
  if (!d.oppDrawnById) return;
  if (OppPlayer* victim = findOppPlayer(state, *d.oppDrawnById)) {
    // The line is copied before the change so that `followOppLine` gets both the before and the
    // after line.
    const TeamTotals before = victim->stats;
    count(victim->stats.fd);
    if (count.sign > 0) state.filmState.oppCoverage.ft = true;
    followOppLine(state, before, victim->stats);
  }
}

ScoreChange ourTeamEntry(MatchState& state, const ActionRecord& record, const Count& count,
                         const EffectScope& scope) {
  const ActionData& d = *record.actionData;
  ScoreChange change;
  // Only made types give points. The made field, the attempt field and the points move together,
  // so a team "3PM" adds one made three, one three-point attempt and 3 points.
  if (const int points = ourPoints(d.type)) {
    TeamTotals& totals = usTeamTotals(state);
    count(totals.*madeField(points));
    count(totals.*attemptField(points));
    count(totals.pts, points);
    change.us = scoreMove(state.scoreUs, points, count.sign);
    // A basket credited to our team with the players on court listed counted for them.
    if (d.courtIds) givePlusMinus(state, d, count.sign * points, scope);
  } else if (const int points = ourMiss(d.type)) {
    count(usTeamTotals(state).*attemptField(points));
  } else if (int TeamTotals::*field = totalsField(asciiLower(d.type))) {
    count(usTeamTotals(state).*field);
    countOpponentSide(state, d.type, count);
  } else if (d.type == "PF") {
    countTeamFoul(state.foulsZOLT, state.quarterFoulsZOLT, scope, count);
    // A foul that carries a turnover type also counts a team turnover.
    if (d.tovType) count(state.filmState.teamUs.tov);
    countOurFoulVictim(state, d, count);
  }
  return change;
}

ScoreChange ourPlayer(MatchState& state, const ActionRecord& record, const Count& count,
                      const EffectScope& scope) {
  const ActionData& d = *record.actionData;
  // `playerId` is set, because `applyRecordEffect` checks it first. `player` may still be null; in
  // that case the score, the plus-minus and the assist pair move anyway.
  MatchPlayer* player = findPlayer(state, *d.playerId);
  ScoreChange change;
  if (const int points = ourPoints(d.type)) {
    if (player) {
      StatLine& s = player->stats;
      // A free throw counts one made and one attempted free throw; twos and threes count their own
      // fields in the same way.
      if (points == 1) count(s.ftm), count(s.fta);
      if (points == 2) count(s.pm2), count(s.pa2);
      if (points == 3) count(s.pm3), count(s.pa3);
      count(s.pts, points);
    }
    change.us = scoreMove(state.scoreUs, points, count.sign);
    if (d.courtIds) givePlusMinus(state, d, count.sign * points, scope);
    // Assists are counted only on made shots that have an `assistId`, with the scorer being
    // `playerId`.
    if (d.assistId) countAssist(state, *d.assistId, *d.playerId, count);
  } else if (const int points = ourMiss(d.type)) {
    // A miss counts only the attempt matching the shot's value.
    if (player) count(points == 1 ? player->stats.fta : points == 2 ? player->stats.pa2 : player->stats.pa3);
  } else if (int StatLine::*field = playerField(d.type)) {
    if (player) count(player->stats.*field);
    countOpponentSide(state, d.type, count);
  } else if (d.type == "PF") {
    if (player) {
      count(player->stats.pf);
      if (d.tovType) count(player->stats.tov);
    }
    countTeamFoul(state.foulsZOLT, state.quarterFoulsZOLT, scope, count);
    countOurFoulVictim(state, d, count);
  }
  return change;
}

void coverOpp(MatchState& state, std::string_view kind, const Count& count) {
  // Going backward leaves the coverage flags as they are.
  if (count.sign < 0) return;
  if (kind == "oreb" || kind == "dreb") state.filmState.oppCoverage.reb = true;
  if (kind == "tov") state.filmState.oppCoverage.tov = true;
}

ScoreChange opponent(MatchState& state, const EventContext& ctx, const ActionRecord& record,
                     const Count& count, const EffectScope& scope) {
  const ActionData& d = *record.actionData;
  // With no opponent id, or an id that matches no player, the counts go to the team line chosen
  // below.
  OppPlayer* player = d.oppPlayerId ? findOppPlayer(state, *d.oppPlayerId) : nullptr;
  const TeamTotals before = player ? player->stats : TeamTotals{};
  // The counted line: the opponent player, else their totals (left absent when taking back what
  // was never counted).
  TeamTotals scratch;
  // The opponent player's line comes first. Otherwise the opponent totals are used, created when
  // counting forward; taking back with no totals counts into the local `scratch`, which is
  // discarded.
  TeamTotals& line = player                                 ? player->stats
                     : count.sign > 0 || state.filmState.opp ? oppTotals(state)
                                                             : scratch;
  ScoreChange change;
  if (d.type == "OPP_SCORE" || d.type == "OPP_FTM") {
    // OPP_FTM is always 1 point; OPP_SCORE takes `val`, or 0 when it is absent.
    const int points = d.type == "OPP_FTM" ? 1 : d.val.value_or(0);
    // A one-point score counts on the free-throw fields whatever `ft` says.
    const bool ft = d.type == "OPP_FTM" || points == 1 || d.ft.value_or(false);
    count(line.*madeField(ft ? 1 : points));
    count(line.*attemptField(ft ? 1 : points));
    if (count.sign > 0) (ft ? state.filmState.oppCoverage.ft : state.filmState.oppCoverage.shots) = true;
    if (player) count(player->stats.pts, points);
    change.opp = scoreMove(state.scoreOpp, points, count.sign);
    // Their points count against our players on court: a 3-point score forward gives each of them
    // -3, and backward +3. Unlike our baskets, this also runs without `courtIds`, using the
    // current players on court.
    givePlusMinus(state, d, -count.sign * points, scope);
    if (d.oppAssist) {
      OppPlayer* assister = findOppPlayer(state, *d.oppAssist);
      // When `oppEntry` is "team", or the assister is not found, the assist goes to the opponent
      // totals instead. That happens only when counting forward or when the totals already exist.
      if (assister && state.opts.console.oppEntry != "team") {
        const TeamTotals assisterBefore = assister->stats;
        count(assister->stats.ast);
        followOppLine(state, assisterBefore, assister->stats);
      } else if (count.sign > 0 || state.filmState.opp) {
        count(oppTotals(state).ast);
      }
    }
  } else if (d.type == "OPP_MISS") {
    const bool ft = d.ft.value_or(false);
    // A miss is a free throw when `ft` is set, else a three when `is3` is set, else a two.
    count(line.*attemptField(ft ? 1 : d.is3.value_or(false) ? 3 : 2));
    if (count.sign > 0) (ft ? state.filmState.oppCoverage.ft : state.filmState.oppCoverage.shots) = true;
  } else if (int TeamTotals::*field = totalsField(asciiLower(std::string_view(d.type).substr(4)))) {
    count(line.*field);
    coverOpp(state, asciiLower(std::string_view(d.type).substr(4)), count);
    // Their block is our missed two, which team entry has no player to count it on.
    if (d.type == "OPP_BLK" && !player && usTeamEntry(state, ctx) &&
        (count.sign > 0 || state.filmState.usTeam)) {
      count(usTeamTotals(state).pa2);
    }
  } else if (d.type == "OPP_FOUL") {
    countTeamFoul(state.foulsOpp, state.quarterFoulsOpp, scope, count);
    if (player) {
      count(player->stats.pf);
      if (d.tovType) count(player->stats.tov);
    } else if (d.tovType) {
      count(state.filmState.teamOpp.tov);
      if (count.sign > 0) state.filmState.oppCoverage.tov = true;
    }
    if (d.drawnById) {
      if (MatchPlayer* victim = findPlayer(state, *d.drawnById)) count(victim->stats.fd);
    }
  }
  // A player's change goes through `followOppLine` with the copy taken before any counting;
  // without a player, `mirrorOppPoints` runs instead.
  if (player) {
    followOppLine(state, before, player->stats);
  } else {
    mirrorOppPoints(state);
  }
  return change;
}

bool isOpponentType(std::string_view type) {
  return type == "OPP_SCORE" || type == "OPP_MISS" || type == "OPP_FTM" || type == "OPP_FOUL" ||
         type == "OPP_OREB" || type == "OPP_DREB" || type == "OPP_STL" || type == "OPP_BLK" ||
         type == "OPP_TOV";
}

}  // namespace

ScoreChange applyRecordEffect(MatchState& state, const EventContext& ctx, const ActionRecord& record,
                              int sign, const EffectScope& scope) {
  // A record without data moves nothing and returns a zero change.
  if (!record.actionData) return {};
  const Count count{sign};
  const ActionData& d = *record.actionData;
  const std::string& type = d.type;
  if (type == "TM_ZOLT") count(state.timeoutsZOLT);
  if (type == "TM_OPP") count(state.timeoutsOpp);
  if (type == "TEAM_OREB" || type == "TEAM_DREB" || type == "TEAM_TOV" || type == "COACH_FOUL") {
    // A missing side, or any side other than "opp", counts for us.
    const bool opp = d.side && *d.side == "opp";
    TeamCounters& counters = opp ? state.filmState.teamOpp : state.filmState.teamUs;
    // The comma operator runs the count and then the coverage. Coverage is set only for the
    // opponent side, and an empty kind sets nothing.
    if (type == "TEAM_OREB") count(counters.oreb), coverOpp(state, opp ? "oreb" : "", count);
    if (type == "TEAM_DREB") count(counters.dreb), coverOpp(state, opp ? "dreb" : "", count);
    if (type == "TEAM_TOV") count(counters.tov), coverOpp(state, opp ? "tov" : "", count);
    if (type == "COACH_FOUL") count(counters.techCoach);
    return {};
  }
  if (isOpponentType(type)) return opponent(state, ctx, record, count, scope);
  // This check comes before the team and player checks, so substitution records count nothing even
  // when they carry a `playerId`.
  if (isSubstitution(record)) return {};
  // The team flag wins over a `playerId`.
  if (d.team.value_or(false)) return ourTeamEntry(state, record, count, scope);
  if (d.playerId) return ourPlayer(state, record, count, scope);
  return {};
}

bool isSubstitution(const ActionRecord& record) {
  return record.actionData &&
         (record.actionData->type == "SUB_OUT" || record.actionData->type == "SUB_IN");
}

int substitutionsAfter(const std::vector<ActionRecord>& pbp, std::size_t index) {
  int groups = 0;
  // The records before `index` are the newer ones, and `index` is capped at the list's size.
  for (std::size_t i = 0; i < index && i < pbp.size(); ++i) {
    if (!isSubstitution(pbp[i])) continue;
    // Newest first, one substitution reads its "SUB_IN" records then its "SUB_OUT" records.
    const bool continues = i > 0 && isSubstitution(pbp[i - 1]) &&
                           !(pbp[i - 1].actionData->type == "SUB_OUT" &&
                             pbp[i].actionData->type == "SUB_IN");
    if (!continues) ++groups;
  }
  return groups;
}

namespace {

// The ids arrive by value, so sorting them leaves the caller's vector untouched. The comparison
// ignores order but not duplicates.
bool holds(const Stint& stint, std::vector<int> ids) {
  std::sort(ids.begin(), ids.end());
  std::vector<int> players = stint.players;
  std::sort(players.begin(), players.end());
  return players == ids;
}

}  // namespace

Stint* stintOfRecord(MatchState& state, std::size_t index) {
  if (index >= state.currentMatchPbP.size()) return nullptr;
  const ActionRecord& record = state.currentMatchPbP[index];
  const std::vector<int> ids = record.actionData && record.actionData->courtIds
                                   ? *record.actionData->courtIds
                                   : onCourtIds(state);
  // With no later substitution the open stint is used. With k later ones, the k-th stint from the
  // end of `matchLineups` is used: 2 later with 5 lineups gives index 3.
  const auto later = static_cast<std::size_t>(substitutionsAfter(state.currentMatchPbP, index));
  Stint* stint = nullptr;
  if (later == 0) {
    if (state.currentLineupStint) stint = &*state.currentLineupStint;
  } else if (later <= state.matchLineups.size()) {
    stint = &state.matchLineups[state.matchLineups.size() - later];
  }
  // When the expected stint does not hold the record's players, the open stint is tried, then the
  // closed ones from newest to oldest. The result is null when none holds them.
  if (stint && holds(*stint, ids)) return stint;
  if (state.currentLineupStint && holds(*state.currentLineupStint, ids)) return &*state.currentLineupStint;
  for (auto it = state.matchLineups.rbegin(); it != state.matchLineups.rend(); ++it)
    if (holds(*it, ids)) return &*it;
  return nullptr;
}

}  // namespace troka::match
