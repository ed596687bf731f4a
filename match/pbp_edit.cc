#include "match/pbp_edit.h"

#include <algorithm>

#include "base/strings.h"
#include "match/console_internal.h"

namespace troka::match {

using namespace internal;

namespace {

void take(int& counter, int n = 1) { counter = std::max(0, counter - n); }

// The lineup stint whose five are `ids`: the open one first, then the closed ones from the newest.
Stint* stintOf(MatchState& state, std::vector<int> ids) {
  std::sort(ids.begin(), ids.end());
  const auto same = [&](const Stint& stint) {
    std::vector<int> players = stint.players;
    std::sort(players.begin(), players.end());
    return players == ids;
  };
  if (state.currentLineupStint && same(*state.currentLineupStint)) return &*state.currentLineupStint;
  for (auto it = state.matchLineups.rbegin(); it != state.matchLineups.rend(); ++it)
    if (same(*it)) return &*it;
  return nullptr;
}

// Gives `delta` of plus-minus to the players on court when the record was made (those on court
// now when it has no list) and to their stint.
void givePlusMinus(MatchState& state, const ActionData& d, int delta) {
  const std::vector<int> ids = d.courtIds ? *d.courtIds : onCourtIds(state);
  for (int id : ids) {
    if (MatchPlayer* p = findPlayer(state, id)) p->stats.pm += delta;
  }
  if (Stint* stint = stintOf(state, ids)) stint->pm += delta;
}

// Team fouls count for the period: a foul of an earlier period is no longer in them.
bool ofThisPeriod(const MatchState& state, const ActionRecord& record) {
  return record.time.rfind("[" + periodLabel(state) + " ", 0) == 0;
}

void takeAssist(MatchState& state, int assisterId, int scorerId) {
  if (MatchPlayer* assister = findPlayer(state, assisterId)) take(assister->stats.ast);
  const std::string pair = std::to_string(assisterId) + "-" + std::to_string(scorerId);
  if (auto it = state.matchDuos.find(pair); it != state.matchDuos.end()) {
    take(it->second);
    if (it->second == 0) state.matchDuos.erase(it);
  }
}

// Points a made type is worth on our side: 2, 3 or 1; 0 for the others.
int ourPoints(std::string_view type) {
  return type == "2PM" ? 2 : type == "3PM" ? 3 : type == "FTM" ? 1 : 0;
}
// Attempts-only types of our side: the points the shot was worth.
int ourMiss(std::string_view type) {
  return type == "2PA" ? 2 : type == "3PA" ? 3 : type == "FTA" ? 1 : 0;
}

// Our steal was their turnover; our block their missed two.
void takeOpponentSide(MatchState& state, std::string_view type) {
  if (!state.filmState.opp) return;
  if (type == "STL") take(state.filmState.opp->tov);
  if (type == "BLK") take(state.filmState.opp->pa2);
}

// Returns the points taken from our score and theirs.
std::pair<int, int> reverseOurTeamEntry(MatchState& state, const ActionRecord& record) {
  const ActionData& d = *record.actionData;
  TeamTotals& totals = usTeamTotals(state);
  int us = 0;
  if (const int points = ourPoints(d.type)) {
    take(totals.*madeField(points));
    take(totals.*attemptField(points));
    us = std::min(points, state.scoreUs);
    take(state.scoreUs, points);
    totals.pts = state.scoreUs;
    // A basket against their own camp credited to our team counted for the players on court.
    if (d.ownBasket.value_or(false)) givePlusMinus(state, d, -points);
  } else if (const int points = ourMiss(d.type)) {
    take(totals.*attemptField(points));
  } else if (int TeamTotals::*field = totalsField(asciiLower(d.type))) {
    take(totals.*field);
    takeOpponentSide(state, d.type);
  } else if (d.type == "PF") {
    if (ofThisPeriod(state, record)) take(state.foulsZOLT), take(state.quarterFoulsZOLT);
    if (d.tovType) take(state.filmState.teamUs.tov);
    if (d.oppDrawnById) {
      if (OppPlayer* victim = findOppPlayer(state, *d.oppDrawnById)) take(victim->stats.fd);
      recomputeOppTotals(state);
    }
  }
  return {us, 0};
}

std::pair<int, int> reverseOurPlayer(MatchState& state, const ActionRecord& record) {
  const ActionData& d = *record.actionData;
  MatchPlayer* player = findPlayer(state, *d.playerId);
  int us = 0;
  if (const int points = ourPoints(d.type)) {
    if (player) {
      StatLine& s = player->stats;
      if (points == 1) take(s.ftm), take(s.fta);
      if (points == 2) take(s.pm2), take(s.pa2);
      if (points == 3) take(s.pm3), take(s.pa3);
      take(s.pts, points);
    }
    us = std::min(points, state.scoreUs);
    take(state.scoreUs, points);
    if (d.courtIds) givePlusMinus(state, d, -points);
    if (d.assistId) takeAssist(state, *d.assistId, *d.playerId);
  } else if (const int points = ourMiss(d.type)) {
    if (player) take(points == 1 ? player->stats.fta : points == 2 ? player->stats.pa2 : player->stats.pa3);
  } else if (int StatLine::*field = playerField(d.type)) {
    if (player) take(player->stats.*field);
    takeOpponentSide(state, d.type);
  } else if (d.type == "PF") {
    if (player) {
      take(player->stats.pf);
      if (d.tovType) take(player->stats.tov);
    }
    if (ofThisPeriod(state, record)) take(state.foulsZOLT), take(state.quarterFoulsZOLT);
    if (d.oppDrawnById) {
      if (OppPlayer* victim = findOppPlayer(state, *d.oppDrawnById)) take(victim->stats.fd);
      recomputeOppTotals(state);
    }
  }
  return {us, 0};
}

std::pair<int, int> reverseOpponent(MatchState& state, const EventContext& ctx,
                                    const ActionRecord& record) {
  const ActionData& d = *record.actionData;
  OppPlayer* player = d.oppPlayerId ? findOppPlayer(state, *d.oppPlayerId) : nullptr;
  // The counted line: the opponent player, else their totals (left absent when never created).
  TeamTotals scratch;
  TeamTotals& line = player ? player->stats : state.filmState.opp ? *state.filmState.opp : scratch;
  int opp = 0;
  if (d.type == "OPP_SCORE" || d.type == "OPP_FTM") {
    const int points = d.type == "OPP_FTM" ? 1 : d.val.value_or(0);
    const bool ft = d.type == "OPP_FTM" || points == 1 || d.ft.value_or(false);
    take(line.*madeField(ft ? 1 : points));
    take(line.*attemptField(ft ? 1 : points));
    if (player) take(player->stats.pts, points);
    opp = std::min(points, state.scoreOpp);
    take(state.scoreOpp, points);
    givePlusMinus(state, d, points);
    if (d.oppAssist) {
      if (OppPlayer* assister = findOppPlayer(state, *d.oppAssist);
          assister && state.opts.console.oppEntry != "team") {
        take(assister->stats.ast);
      } else if (state.filmState.opp) {
        take(state.filmState.opp->ast);
      }
    }
  } else if (d.type == "OPP_MISS") {
    take(line.*attemptField(d.ft.value_or(false) ? 1 : d.is3.value_or(false) ? 3 : 2));
  } else if (int TeamTotals::*field = totalsField(asciiLower(std::string_view(d.type).substr(4)))) {
    take(line.*field);
    if (d.type == "OPP_BLK" && !player && usTeamEntry(state, ctx) && state.filmState.usTeam) {
      take(state.filmState.usTeam->pa2);
    }
  } else if (d.type == "OPP_FOUL") {
    if (ofThisPeriod(state, record)) take(state.foulsOpp), take(state.quarterFoulsOpp);
    if (player) {
      take(player->stats.pf);
      if (d.tovType) take(player->stats.tov);
    } else if (d.tovType) {
      take(state.filmState.teamOpp.tov);
    }
    if (d.drawnById) {
      if (MatchPlayer* victim = findPlayer(state, *d.drawnById)) take(victim->stats.fd);
    }
  }
  if (player) {
    recomputeOppTotals(state);
  } else {
    mirrorOppPoints(state);
  }
  return {0, opp};
}

std::pair<int, int> reverse(MatchState& state, const EventContext& ctx, const ActionRecord& record) {
  const ActionData& d = *record.actionData;
  const std::string& type = d.type;
  if (type == "TM_ZOLT") take(state.timeoutsZOLT);
  if (type == "TM_OPP") take(state.timeoutsOpp);
  if (type == "TEAM_OREB" || type == "TEAM_DREB" || type == "TEAM_TOV" || type == "COACH_FOUL") {
    TeamCounters& counters = d.side && *d.side == "opp" ? state.filmState.teamOpp : state.filmState.teamUs;
    if (type == "TEAM_OREB") take(counters.oreb);
    if (type == "TEAM_DREB") take(counters.dreb);
    if (type == "TEAM_TOV") take(counters.tov);
    if (type == "COACH_FOUL") take(counters.techCoach);
    return {0, 0};
  }
  if (type == "OPP_SCORE" || type == "OPP_MISS" || type == "OPP_FTM" || type == "OPP_FOUL" ||
      type == "OPP_OREB" || type == "OPP_DREB" || type == "OPP_STL" || type == "OPP_BLK" ||
      type == "OPP_TOV") {
    return reverseOpponent(state, ctx, record);
  }
  if (d.playerId && !d.team.value_or(false)) return reverseOurPlayer(state, record);
  if (d.team.value_or(false)) return reverseOurTeamEntry(state, record);
  return {0, 0};
}

}  // namespace

ConsoleReply deleteSpecificAction(MatchState& state, const EventContext& ctx,
                                  std::string_view recordId) {
  auto& pbp = state.currentMatchPbP;
  const auto it = std::find_if(pbp.begin(), pbp.end(), [&](const ActionRecord& r) { return r.id == recordId; });
  if (it == pbp.end()) return ConsoleReply{};
  const ActionRecord record = *it;
  const std::size_t index = static_cast<std::size_t>(it - pbp.begin());
  const auto [us, opp] = record.actionData ? reverse(state, ctx, record) : std::pair<int, int>{0, 0};
  // The newer records were scored after the deleted points.
  for (std::size_t i = 0; i < index; ++i) {
    take(pbp[i].scoreUs, us);
    take(pbp[i].scoreOpp, opp);
  }
  pbp.erase(pbp.begin() + static_cast<std::ptrdiff_t>(index));
  if (state.flow.placement && state.flow.placement->recordId == recordId) state.flow.placement.reset();
  ConsoleReply reply;
  reply.changed = true;
  reply.undoStep = true;
  return reply;
}

namespace {

// What a type puts on its author's line.
struct Amounts {
  int pm2 = 0, pa2 = 0, pm3 = 0, pa3 = 0, ftm = 0, fta = 0, pts = 0;
  int oreb = 0, dreb = 0, tov = 0, stl = 0, blk = 0, pf = 0;
};

std::optional<Amounts> authorAmounts(const ActionData& d) {
  Amounts a;
  const std::string& t = d.type;
  if (t == "2PM") a.pm2 = 1, a.pa2 = 1, a.pts = 2;
  else if (t == "3PM") a.pm3 = 1, a.pa3 = 1, a.pts = 3;
  else if (t == "2PA") a.pa2 = 1;
  else if (t == "3PA") a.pa3 = 1;
  else if (t == "FTM") a.ftm = 1, a.fta = 1, a.pts = 1;
  else if (t == "FTA") a.fta = 1;
  else if (t == "OREB") a.oreb = 1;
  else if (t == "DREB") a.dreb = 1;
  else if (t == "TOV") a.tov = 1;
  else if (t == "STL") a.stl = 1;
  else if (t == "BLK") a.blk = 1;
  else if (t == "PF") a.pf = 1, a.tov = d.tovType ? 1 : 0;
  else return std::nullopt;
  return a;
}

void moveAmounts(StatLine& from, StatLine& to, const Amounts& a) {
  const std::pair<int StatLine::*, int> fields[] = {
      {&StatLine::pm2, a.pm2}, {&StatLine::pa2, a.pa2}, {&StatLine::pm3, a.pm3},
      {&StatLine::pa3, a.pa3}, {&StatLine::ftm, a.ftm}, {&StatLine::fta, a.fta},
      {&StatLine::pts, a.pts}, {&StatLine::oreb, a.oreb}, {&StatLine::dreb, a.dreb},
      {&StatLine::tov, a.tov}, {&StatLine::stl, a.stl}, {&StatLine::blk, a.blk},
      {&StatLine::pf, a.pf}};
  for (const auto& [field, n] : fields) {
    take(from.*field, n);
    to.*field += n;
  }
}

void movePair(MatchState& state, int oldAssister, int oldScorer, int newAssister, int newScorer) {
  const std::string old = std::to_string(oldAssister) + "-" + std::to_string(oldScorer);
  if (auto it = state.matchDuos.find(old); it != state.matchDuos.end()) {
    take(it->second);
    if (it->second == 0) state.matchDuos.erase(it);
  }
  state.matchDuos[std::to_string(newAssister) + "-" + std::to_string(newScorer)] += 1;
}

}  // namespace

std::vector<EditRole> editableRoles(const ActionRecord& record) {
  std::vector<EditRole> roles;
  if (!record.actionData || record.actionData->team.value_or(false)) return roles;
  const ActionData& d = *record.actionData;
  if (d.playerId && authorAmounts(d)) roles.push_back(EditRole::kAuthor);
  if (d.assistId) roles.push_back(EditRole::kAssist);
  if (d.drawnById) roles.push_back(EditRole::kDrawn);
  return roles;
}

ConsoleReply reassignAction(MatchState& state, std::string_view recordId, EditRole role,
                            int playerId) {
  ActionRecord* record = findRecord(state, recordId);
  MatchPlayer* player = findPlayer(state, playerId);
  if (!record || !record->actionData || !player) return ConsoleReply{};
  const std::vector<EditRole> roles = editableRoles(*record);
  if (std::find(roles.begin(), roles.end(), role) == roles.end()) return ConsoleReply{};
  ActionData& d = *record->actionData;
  if (role == EditRole::kAuthor) {
    if (*d.playerId == playerId || (d.assistId && *d.assistId == playerId)) return ConsoleReply{};
    MatchPlayer* old = findPlayer(state, *d.playerId);
    StatLine gone;  // an author no longer in the match has nothing to give back
    moveAmounts(old ? old->stats : gone, player->stats, *authorAmounts(d));
    if (d.assistId) movePair(state, *d.assistId, *d.playerId, *d.assistId, playerId);
    d.playerId = playerId;
    if (d.coords && d.coords->playerId) d.coords->playerId = playerId;
    record->player = playerActor(*player);
  } else if (role == EditRole::kAssist) {
    if (*d.assistId == playerId || (d.playerId && *d.playerId == playerId)) return ConsoleReply{};
    if (MatchPlayer* old = findPlayer(state, *d.assistId)) take(old->stats.ast);
    player->stats.ast += 1;
    if (d.playerId) movePair(state, *d.assistId, *d.playerId, playerId, *d.playerId);
    d.assistId = playerId;
    d.assistName = displayFirstName(*player);
    // The stored text names the assister too.
    if (const auto at = record->action.find(" (Passe de #"); at != std::string::npos) {
      record->action = record->action.substr(0, at) + " (Passe de #" + std::to_string(playerId) +
                       " " + *d.assistName + ")";
    }
  } else {
    if (*d.drawnById == playerId) return ConsoleReply{};
    if (MatchPlayer* old = findPlayer(state, *d.drawnById)) take(old->stats.fd);
    player->stats.fd += 1;
    d.drawnById = playerId;
  }
  ConsoleReply reply;
  reply.changed = true;
  reply.undoStep = true;
  return reply;
}

}  // namespace troka::match
