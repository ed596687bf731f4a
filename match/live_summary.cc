/*
 * Builds the live summary that followers read, and decides which score changes deserve a
 * notification. liveSummary copies up to kLiveSummaryActions actions, each roster player's line,
 * and the opponent totals only once they hold real figures. scoreNotification compares a new score
 * with the last one notified. Both only return values; the caller writes them.
 */
#include "match/live_summary.h"

#include <cstdlib>

#include "match/match_json.h"

namespace troka::match {

namespace {

Json lineFigures(const StatLine& s) {
  return {{"pts", s.pts}, {"oreb", s.oreb}, {"dreb", s.dreb}, {"ast", s.ast}, {"stl", s.stl},
          {"blk", s.blk}, {"pm2", s.pm2},   {"pa2", s.pa2},   {"pm3", s.pm3}, {"pa3", s.pa3},
          {"ftm", s.ftm}, {"fta", s.fta},   {"tov", s.tov}};
}

}  // namespace

Json liveSummary(const MatchState& state) {
  Json pbp = Json::array();
  // Keeps the first kLiveSummaryActions entries in stored order; the test shows index 0 staying
  // first.
  for (std::size_t i = 0; i < state.currentMatchPbP.size() && i < kLiveSummaryActions; ++i)
    pbp.push_back(actionRecordToJson(state.currentMatchPbP[i]));
  Json players = Json::array();
  for (const MatchPlayer& p : state.roster)
    players.push_back({{"id", p.id}, {"name", p.name}, {"status", p.status}, {"stats", lineFigures(p.stats)}});
  Json out = {{"opponentName", state.opponentName},
              {"scoreUs", state.scoreUs},
              {"scoreOpp", state.scoreOpp},
              {"currentQuarter", state.currentQuarter.overtime ? Json("OT") : Json(state.currentQuarter.quarter)},
              {"timeInSeconds", state.timeInSeconds},
              {"currentMatchPbP", std::move(pbp)},
              {"rosterStats", std::move(players)}};
  // Opponent totals appear only once some attempt, rebound, assist, steal or block is recorded.
  // Points, made shots and turnovers alone do not count.
  if (const auto& o = state.filmState.opp;
      o && o->pa2 + o->pa3 + o->fta + o->oreb + o->dreb + o->ast + o->stl + o->blk > 0) {
    out["teamStats"] = {{"opp",
                         {{"pts", o->pts}, {"pm2", o->pm2}, {"pa2", o->pa2}, {"pm3", o->pm3}, {"pa3", o->pa3},
                          {"ftm", o->ftm}, {"fta", o->fta}, {"oreb", o->oreb}, {"dreb", o->dreb},
                          {"ast", o->ast}, {"stl", o->stl}, {"blk", o->blk}, {"tov", o->tov}}}};
  }
  return out;
}

// A lead change needs an earlier notification (last.us >= 0); a gap needs |d| to rise from under
// 10 to 10 or more. The lead checks come first, so 0-0 to 12-0 gives weLead, not gap10. Example:
// 12-3 (d0 9) to 14-4 (d 10) gives gap10.
std::optional<ScoreNotification> scoreNotification(NotifiedScore last, int us, int opp) {
  const int d = us - opp, d0 = last.us - last.opp;
  if (d > 0 && d0 <= 0 && last.us >= 0) return ScoreNotification{"weLead", true, "score-lead"};
  if (d < 0 && d0 >= 0 && last.us >= 0) return ScoreNotification{"theyLead", false, "score-lead"};
  if (std::abs(d) >= 10 && std::abs(d0) < 10) return ScoreNotification{"gap10", d > 0, "score-gap10"};
  return std::nullopt;
}

}  // namespace troka::match
