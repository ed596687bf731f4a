/*
 * Turns console taps into match changes: stat lines and the score are updated, and one record is
 * appended to the play-by-play for each entry. A ConsoleReply is returned to say whether anything
 * changed, whether the change is an undo step, whether to pause the clock, and which step to show
 * next. Entries that take several steps (placing a shot, made or missed, assist, and-one, coach
 * foul, own basket) keep their pending data in state.flow between calls. Each confirming call
 * copies and resets its pending slot before it acts. Opponent stats go either on individual
 * OppPlayer lines or straight onto the opponent totals, and followOppLine keeps those totals in
 * step with the lines.
 */
#include "match/console.h"

#include <algorithm>
#include <cmath>

#include "base/html.h"
#include "base/strings.h"
#include "match/console_internal.h"

namespace troka::match {
namespace internal {

// Only the error is set, so the caller shows a message and nothing is recorded.
ConsoleReply refused(std::string text) {
  ConsoleReply reply;
  reply.error = std::move(text);
  return reply;
}

std::string ourSideName(const EventContext& ctx) {
  return ctx.clubShortName.empty() ? "NOUS" : ctx.clubShortName;
}

std::string oppSideName(const MatchState& state) {
  return state.opponentName.empty() ? "Adversaire" : state.opponentName;
}

// Builds "#" + id, plus " name" when a name is given, then HTML-escapes the whole string. For
// example, id "7" with name "Léa" gives "#7 Léa" before escaping.
std::string actorText(std::string_view actorId, std::string_view name) {
  std::string text = "#" + std::string(actorId);
  if (!name.empty()) text += " " + std::string(name);
  return escapeHTML(text);
}

std::string playerActor(const MatchPlayer& player) {
  return actorText(std::to_string(player.id), displayFirstName(player));
}

std::string oppPlayerActor(const MatchState& state, int number) {
  const OppRosterEntry* entry = findOppRosterEntry(state, number);
  // A number with no roster entry gives just "#12", with no name.
  return actorText(std::to_string(number), entry ? firstWord(entry->name) : "");
}

std::string visActor(const MatchState& state) {
  return actorText("VIS", firstWord(state.opponentName));
}

std::string teamActor(const EventContext& ctx) {
  return actorText("TEAM", firstWord(ctx.clubShortName));
}

ActionRecord* findRecord(MatchState& state, std::string_view id) {
  for (ActionRecord& r : state.currentMatchPbP) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

std::string appendRecord(MatchState& state, const EventContext& ctx, std::string actor,
                         std::string text, ActionData data, ConsoleReply& reply) {
  // Ids are the time in milliseconds followed by a few digits; the digits are chosen so that two
  // records of the same millisecond never share an id.
  const std::string base = std::to_string(ctx.nowMs);
  // The suffix starts at the current record count mod 10000 and moves on by one until the id is
  // unused. With nowMs 5000 and three records the id is "50003", or "50004" if that one is already
  // taken.
  std::string id;
  for (size_t k = state.currentMatchPbP.size() % 10000;; k = (k + 1) % 10000) {
    id = base + std::to_string(k);
    if (!findRecord(state, id)) break;
  }
  ActionRecord record;
  record.id = id;
  record.player = std::move(actor);
  record.action = std::move(text);
  record.time = clockText(state);
  record.actionData = std::move(data);
  // Callers change the score before calling here, so each record stores the score after its own
  // action.
  record.scoreUs = state.scoreUs;
  record.scoreOpp = state.scoreOpp;
  // New records go to the front, so front() is always the record just added, and oppLiveScore
  // relies on this.
  state.currentMatchPbP.insert(state.currentMatchPbP.begin(), std::move(record));
  reply.changed = true;
  // Every appended record is an undo step; attaching a placement later sets only changed.
  reply.undoStep = true;
  ++reply.recordsAdded;
  return id;
}

// Adds delta to the plus-minus of each of our on-court players and adds it to the reply's running
// total.
void applyPlusMinus(MatchState& state, int delta, ConsoleReply& reply) {
  for (MatchPlayer& p : state.roster) {
    if (p.onCourt()) p.stats.pm += delta;
  }
  reply.plusMinus += delta;
}

TeamTotals& oppTotals(MatchState& state) {
  // Created on first use, so callers always get a usable reference.
  if (!state.filmState.opp) state.filmState.opp = TeamTotals{};
  return *state.filmState.opp;
}

TeamTotals& usTeamTotals(MatchState& state) {
  if (!state.filmState.usTeam) state.filmState.usTeam = TeamTotals{};
  return *state.filmState.usTeam;
}

void mirrorOppPoints(MatchState& state) {
  // Unlike oppTotals, this never creates the totals; it only refreshes points that already exist.
  if (state.filmState.opp) state.filmState.opp->pts = state.scoreOpp;
}

namespace {

// The counters of an opponent line that add up to the totals; points follow the score instead.
constexpr int TeamTotals::*kOppLineFields[] = {
    &TeamTotals::pm2,  &TeamTotals::pa2,  &TeamTotals::pm3, &TeamTotals::pa3, &TeamTotals::ftm,
    &TeamTotals::fta,  &TeamTotals::oreb, &TeamTotals::dreb, &TeamTotals::tov, &TeamTotals::ast,
    &TeamTotals::stl,  &TeamTotals::blk,  &TeamTotals::pf,  &TeamTotals::fd};

}  // namespace

// In team entry only the points are mirrored. Otherwise each counter of the totals moves by the
// change in one player's line, clamped at zero. For example, a line going from pa2 3 to 4 takes
// totals pa2 from 10 to 11.
void followOppLine(MatchState& state, const TeamTotals& before, const TeamTotals& after) {
  if (state.opts.console.oppEntry == "team") {
    mirrorOppPoints(state);
    return;
  }
  TeamTotals& totals = oppTotals(state);
  for (int TeamTotals::*field : kOppLineFields)
    totals.*field = std::max(0, totals.*field + after.*field - before.*field);
  // Points are always taken from the score, never summed from the lines.
  totals.pts = state.scoreOpp;
}

bool pauseOnAction(const MatchState& state) { return state.opts.chronoPause.action; }

bool oppButtonsLayout(const MatchState& state, const EventContext& ctx) {
  // Needs all three: no film mode, a wide screen, and the right-panel option.
  return !state.filmMode() && ctx.wideScreen && state.opts.console.rightPanel == "oppButtons";
}

std::vector<int> teammatesOnCourt(const MatchState& state, int shooterId) {
  std::vector<int> ids = onCourtIds(state);
  // Assist and pass candidates exclude the shooter.
  ids.erase(std::remove(ids.begin(), ids.end(), shooterId), ids.end());
  return ids;
}

std::vector<int> oppTeammatesOnCourt(const MatchState& state, int shooterId) {
  std::vector<int> ids = oppOnCourtIds(state);
  ids.erase(std::remove(ids.begin(), ids.end(), shooterId), ids.end());
  return ids;
}

void recordOppShot(MatchState& state, const EventContext& ctx, const OppShot& shot,
                   ConsoleReply& reply) {
  // Without a player id, or with an unknown one, the shot goes on the opponent totals.
  OppPlayer* player = shot.playerId ? findOppPlayer(state, *shot.playerId) : nullptr;
  // The line is copied before any increment, so followOppLine sees the attempt, the make and the
  // points as one change.
  const TeamTotals before = player ? player->stats : TeamTotals{};
  TeamTotals& line = player ? player->stats : oppTotals(state);
  // The attempt is counted for made and missed shots alike. A made three therefore adds one to
  // both pa3 and pm3.
  line.*attemptField(shot.points) += 1;
  (shot.points == 1 ? state.filmState.oppCoverage.ft : state.filmState.oppCoverage.shots) = true;

  ActionData data;
  if (shot.made) {
    line.*madeField(shot.points) += 1;
    if (player) player->stats.pts += shot.points;
    state.scoreOpp += shot.points;
    // Each of our players on court loses the basket's points.
    applyPlusMinus(state, -shot.points, reply);
    data.type = "OPP_SCORE";
    data.val = shot.points;
    // The players on court when the basket was scored get its plus-minus back if it is deleted.
    data.courtIds = onCourtIds(state);
  } else {
    data.type = "OPP_MISS";
    data.val = 0;
  }
  if (player) data.oppPlayerId = player->id;
  data.coords = shot.coords;
  if (shot.andOne) data.andOne = true;
  if (shot.points == 1) data.ft = true;
  // Here only missed threes are flagged as threes; callers that need made threes flagged pass it
  // through extra.
  if (shot.points == 3 && !shot.made) data.is3 = true;
  if (shot.extra) {
    // A flag from extra is copied only when it is truthy, so extra can add flags but cannot clear
    // them.
    const ActionData& e = *shot.extra;
    if (e.ft) data.ft = e.ft;
    if (e.is3) data.is3 = e.is3;
    if (e.ftSeq) data.ftSeq = e.ftSeq;
    if (e.ownBasket) data.ownBasket = e.ownBasket;
  }
  if (player) {
    // followOppLine also sets the totals' points from the score, so the else branch only needs the
    // mirror.
    followOppLine(state, before, player->stats);
  } else {
    mirrorOppPoints(state);
  }
  appendRecord(state, ctx, player ? oppPlayerActor(state, player->id) : visActor(state), shot.text,
               std::move(data), reply);
}

// The stat line field an action type counts in.
int StatLine::*playerField(std::string_view type) {
  // Only misses and non-scoring actions are mapped; made baskets go through confirmScoreWithAssist
  // instead. Any other type returns null, and recordPlayerAction then records nothing.
  if (type == "2PA") return &StatLine::pa2;
  if (type == "3PA") return &StatLine::pa3;
  if (type == "OREB") return &StatLine::oreb;
  if (type == "DREB") return &StatLine::dreb;
  if (type == "STL") return &StatLine::stl;
  if (type == "BLK") return &StatLine::blk;
  if (type == "TOV") return &StatLine::tov;
  return nullptr;
}

// The opponent (or team-entry) totals field a grid kind ("oreb", "dreb", "stl", "blk", "tov")
// counts in.
int TeamTotals::*totalsField(std::string_view kind) {
  // Kinds are lowercase; callers holding uppercase types lower them first.
  if (kind == "oreb") return &TeamTotals::oreb;
  if (kind == "dreb") return &TeamTotals::dreb;
  if (kind == "stl") return &TeamTotals::stl;
  if (kind == "blk") return &TeamTotals::blk;
  if (kind == "tov") return &TeamTotals::tov;
  return nullptr;
}

int TeamTotals::*madeField(int points) {
  // 1 maps to free throws and 3 to threes; any other value falls back to twos.
  return points == 1 ? &TeamTotals::ftm : points == 3 ? &TeamTotals::pm3 : &TeamTotals::pm2;
}

int TeamTotals::*attemptField(int points) {
  return points == 1 ? &TeamTotals::fta : points == 3 ? &TeamTotals::pa3 : &TeamTotals::pa2;
}

}  // namespace internal

using namespace internal;

namespace {

std::string playerActionText(std::string_view type) {
  if (type == "2PA") return "2 PTS Raté";
  if (type == "3PA") return "3 PTS Raté";
  if (type == "OREB") return "Rebond Offensif";
  if (type == "DREB") return "Rebond Défensif";
  if (type == "STL") return "Interception";
  if (type == "BLK") return "Contre";
  // TOV and any unmapped type both end up here.
  return "Balle Perdue";
}

// Our steal is their turnover; our block is their missed two.
void opponentSideOf(MatchState& state, std::string_view type) {
  // Both cases are accepted because player actions pass uppercase types and team grid entries pass
  // lowercase kinds.
  if (type == "STL" || type == "stl") {
    oppTotals(state).tov += 1;
    state.filmState.oppCoverage.tov = true;
  } else if (type == "BLK" || type == "blk") {
    oppTotals(state).pa2 += 1;
    state.filmState.oppCoverage.shots = true;
  }
}

ConsoleReply recordPlayerAction(MatchState& state, const EventContext& ctx, std::string_view type,
                                int playerId, std::optional<ShotPosition> position,
                                bool withCourt) {
  MatchPlayer* player = findPlayer(state, playerId);
  int StatLine::*field = playerField(type);
  // An empty reply leaves changed unset, and addStat reads that as nothing recorded.
  if (!player || !field) return ConsoleReply{};
  ConsoleReply reply;
  player->stats.*field += 1;
  opponentSideOf(state, type);
  ActionData data;
  data.type = std::string(type);
  data.playerId = playerId;
  // Only quickStat asks for the on-court snapshot.
  if (withCourt) data.courtIds = onCourtIds(state);
  // Coordinates are kept only for missed twos and threes, stamped with the shooter's id.
  if (position && (type == "2PA" || type == "3PA")) {
    position->playerId = playerId;
    data.coords = position;
  }
  appendRecord(state, ctx, playerActor(*player), playerActionText(type), std::move(data), reply);
  reply.pauseClock = pauseOnAction(state);
  return reply;
}

ShotPosition positionAt(const EventContext& ctx, double x, double y) {
  ShotPosition p;
  p.x = x;
  p.y = y;
  // The dot id is derived from the event time.
  p.dotId = "dot-" + std::to_string(ctx.nowMs);
  return p;
}

std::string madeText(int points, bool andOne) {
  return std::to_string(points) + " PTS Marqué" + (andOne ? " (And One)" : "");
}

ConsoleReply openAssistStep(MatchState& state, std::string type, int scorerId,
                            std::optional<ShotPosition> position) {
  // The pending assist holds the scorer and the shot position until confirmScoreWithAssist
  // consumes it.
  state.flow.assist = PendingAssist{std::move(type), scorerId, std::move(position)};
  ConsoleReply reply;
  reply.next = Next::kAssistChoice;
  reply.text = kWhoAssisted;
  reply.candidates = teammatesOnCourt(state, scorerId);
  return reply;
}

// Records the pending opponent and-one basket placed at (x, y), then opens its free throws.
ConsoleReply placeOppAndOne(MatchState& state, const EventContext& ctx, ShotPosition position) {
  // Requires a pending and-one, which the caller checks first. It is cleared before recording so
  // the free-throw step starts from a clean flow.
  const PendingAndOne andOne = *state.flow.andOne;
  state.flow.andOne.reset();
  ConsoleReply reply;
  OppShot shot;
  shot.points = andOne.points;
  shot.playerId = andOne.shooterId;
  shot.coords = std::move(position);
  shot.andOne = true;
  shot.text = "And One +" + std::to_string(andOne.points) + " (adv)";
  recordOppShot(state, ctx, shot, reply);
  // Only next and text are taken from the free-throw reply; the score changes come from
  // recordOppShot.
  ConsoleReply ft = openFTSequence(state, andOne.shooterId, andOne.freeThrows, "opp",
                                   andOne.points == 3 ? "and_one_3" : "and_one_2");
  reply.next = ft.next;
  reply.text = ft.text;
  reply.pauseClock = pauseOnAction(state);
  return reply;
}

// An opponent's shot from a film card, made or missed.
ConsoleReply recordOppCardShot(MatchState& state, const EventContext& ctx, bool made) {
  // Requires both a pending shot and a selected opponent, which confirmShotChoice checks. Both are
  // cleared before the lookup, so an unknown number drops the shot without a record.
  const PendingShot shot = *state.flow.shot;
  const int number = *state.flow.selectedOppId;
  state.flow.shot.reset();
  state.flow.selectedOppId.reset();
  if (!findOppPlayer(state, number)) return ConsoleReply{};
  ConsoleReply reply;
  OppShot opp;
  opp.points = shot.points;
  opp.made = made;
  opp.playerId = number;
  opp.coords = shot.position;
  opp.text = made ? "+" + std::to_string(shot.points) + " PTS (adv)"
                  : std::to_string(shot.points) + " PTS raté (adv)";
  ActionData extra;
  extra.is3 = shot.points == 3;
  opp.extra = extra;
  recordOppShot(state, ctx, opp, reply);
  reply.pauseClock = pauseOnAction(state);
  return reply;
}

}  // namespace

int shotPointsOnGrid(double gx, double gy) {
  // The court grid is 500 by 310 with the basket at (250, 50) and a three-point radius of 225. A
  // tap at 50%, 80% gives gy 248 and dy 198, so it is a two. At 50%, 95% gy is 294.5 and dy is
  // 244.5, so it is a three.
  const double dx = gx - 250, dy = gy - 50;
  // Compared squared so that a tap exactly on the line stays a two.
  return dx * dx + dy * dy > 225.0 * 225.0 ? 3 : 2;
}

int shotPoints(double xPercent, double yPercent) {
  return shotPointsOnGrid(500 * xPercent / 100, 310 * yPercent / 100);
}

ConsoleReply selectPlayer(MatchState& state, int playerId) {
  // While an and-one is pending, the selected shooter cannot be changed.
  if (state.flow.andOne) return ConsoleReply{};
  const MatchPlayer* player = findPlayer(state, playerId);
  // Only on-court players can be selected. Selecting someone drops any half-entered shot and any
  // opponent selection.
  if (!player || !player->onCourt()) return ConsoleReply{};
  state.selectedPlayerId = playerId;
  state.flow.shot.reset();
  state.flow.selectedOppId.reset();
  return ConsoleReply{};
}

void deselectPlayer(MatchState& state) {
  // Like selectPlayer, this is blocked during an and-one so the shooter stays selected.
  if (!state.flow.andOne) state.selectedPlayerId.reset();
}

ConsoleReply handleCourtClick(MatchState& state, const EventContext& ctx, double xPercent,
                              double yPercent) {
  ShotPosition position = positionAt(ctx, xPercent, yPercent);

  // The checks run in priority order: a pending placement, then our and-one, then the opponent's
  // and-one, then a new shot.
  if (state.flow.placement) {
    const PendingPlacement placement = *state.flow.placement;
    state.flow.placement.reset();
    ActionRecord* record = findRecord(state, placement.recordId);
    // The record may have been deleted since it was recorded; the click is then consumed with no
    // change.
    if (!record || !record->actionData) return ConsoleReply{};
    record->actionData->coords = std::move(position);
    ConsoleReply reply;
    reply.changed = true;  // a detail of the shot just recorded, not an undo step of its own
    return reply;
  }

  // The click places our and-one basket. flow.andOne stays set until confirmScoreWithAssist picks
  // it up.
  if (state.flow.andOne && !state.flow.andOne->opponent) {
    const PendingAndOne& andOne = *state.flow.andOne;
    position.playerId = andOne.shooterId;
    return openAssistStep(state, andOne.points == 3 ? "3PM" : "2PM", andOne.shooterId,
                          std::move(position));
  }
  if (state.flow.andOne) return placeOppAndOne(state, ctx, std::move(position));

  // In film mode a selected opponent takes precedence over our selected player. The last
  // PendingShot field marks an opponent shot.
  if (state.filmMode() && state.flow.selectedOppId) {
    state.flow.shot = PendingShot{position, shotPoints(xPercent, yPercent), true};
  } else if (state.selectedPlayerId && findPlayer(state, *state.selectedPlayerId)) {
    position.playerId = *state.selectedPlayerId;
    state.flow.shot = PendingShot{position, shotPoints(xPercent, yPercent), false};
  } else {
    return refused(kPickPlayerFirst);
  }
  ConsoleReply reply;
  reply.next = Next::kShotResult;
  reply.text = "Tir à " + std::to_string(state.flow.shot->points) + "P détecté";
  return reply;
}

ConsoleReply confirmShotChoice(MatchState& state, const EventContext& ctx, bool made) {
  if (!state.flow.shot) return ConsoleReply{};
  // It is an opponent shot only if it was flagged so and the opponent is still selected; otherwise
  // it is handled as ours.
  if (state.flow.shot->opponent && state.flow.selectedOppId) {
    return recordOppCardShot(state, ctx, made);
  }
  const PendingShot shot = *state.flow.shot;
  state.flow.shot.reset();
  // A make goes to the assist step and a miss is recorded at once; both re-check the selected
  // player.
  if (made) return initiateAssistChoice(state, shot.points == 3 ? "3PM" : "2PM", shot.position);
  return addStat(state, ctx, shot.points == 3 ? "3PA" : "2PA", shot.position);
}

ConsoleReply initiateAssistChoice(MatchState& state, std::string_view type,
                                  std::optional<ShotPosition> position) {
  if (!state.selectedPlayerId || !findPlayer(state, *state.selectedPlayerId)) {
    return refused(kPickPlayerFirst);
  }
  // Only 2PM and 3PM may open the assist step.
  if (type != "2PM" && type != "3PM") return ConsoleReply{};
  return openAssistStep(state, std::string(type), *state.selectedPlayerId, std::move(position));
}

ConsoleReply confirmScoreWithAssist(MatchState& state, const EventContext& ctx,
                                    std::optional<int> assisterId) {
  if (!state.flow.assist) return ConsoleReply{};
  const PendingAssist pending = *state.flow.assist;
  state.flow.assist.reset();
  std::optional<PendingAndOne> andOne;
  // Only our own pending and-one is taken here; the opponent's is consumed by placeOppAndOne.
  if (state.flow.andOne && !state.flow.andOne->opponent) {
    andOne = state.flow.andOne;
    state.flow.andOne.reset();
  }
  // The selection is cleared even when the scorer no longer exists and nothing is recorded.
  state.selectedPlayerId.reset();
  MatchPlayer* scorer = findPlayer(state, pending.scorerId);
  if (!scorer) return ConsoleReply{};

  ConsoleReply reply;
  // Any type other than 3PM counts as two.
  const int points = pending.type == "3PM" ? 3 : 2;
  if (points == 3) {
    scorer->stats.pm3 += 1, scorer->stats.pa3 += 1;
  } else {
    scorer->stats.pm2 += 1, scorer->stats.pa2 += 1;
  }
  scorer->stats.pts += points;
  state.scoreUs += points;
  applyPlusMinus(state, points, reply);

  ActionData data;
  data.type = pending.type;
  data.playerId = scorer->id;
  data.andOne = andOne.has_value();
  // The on-court snapshot is taken after the plus-minus is applied, and a deleted record can use
  // it to take that plus-minus back.
  data.courtIds = onCourtIds(state);
  data.coords = pending.position;
  std::string text = madeText(points, andOne.has_value());
  // Only a team-mate on court can have made the pass.
  MatchPlayer* assister =
      assisterId && *assisterId != scorer->id ? findPlayer(state, *assisterId) : nullptr;
  // A missing, self or off-court assister leaves the basket unassisted without an error.
  if (assister && !assister->onCourt()) assister = nullptr;
  if (assister) {
    assister->stats.ast += 1;
    // The duo key is assister then scorer, for example "4-11" when #4 passes to #11.
    state.matchDuos[std::to_string(assister->id) + "-" + std::to_string(scorer->id)] += 1;
    data.assistId = assister->id;
    data.assistName = displayFirstName(*assister);
    text += " (Passe de #" + std::to_string(assister->id) + " " + *data.assistName + ")";
  }
  appendRecord(state, ctx, playerActor(*scorer), text, std::move(data), reply);
  reply.pauseClock = pauseOnAction(state);

  // The free throws open after the basket's record, so their records come after it.
  if (andOne) {
    ConsoleReply ft = openFTSequence(state, andOne->shooterId, andOne->freeThrows, "us",
                                     andOne->points == 3 ? "and_one_3" : "and_one_2");
    reply.next = ft.next;
    reply.text = ft.text;
  }
  return reply;
}

void cancelShot(MatchState& state) {
  state.flow.shot.reset();
  state.flow.selectedOppId.reset();
}

ConsoleReply addStat(MatchState& state, const EventContext& ctx, std::string_view type,
                     std::optional<ShotPosition> position) {
  if (!state.selectedPlayerId || !findPlayer(state, *state.selectedPlayerId)) {
    return refused(kPickPlayerFirst);
  }
  const int playerId = *state.selectedPlayerId;
  // A personal foul records nothing here; it opens the foul modal instead.
  if (type == "PF") return openFoulModal(state, "ZOLT", playerId);
  ConsoleReply reply = recordPlayerAction(state, ctx, type, playerId, std::move(position), false);
  // The selection is kept when nothing was recorded, so the user can retry.
  if (reply.changed) state.selectedPlayerId.reset();
  return reply;
}

// Works on a given player without touching the selection, and records who was on court.
ConsoleReply quickStat(MatchState& state, const EventContext& ctx, std::string_view type,
                       int playerId) {
  if (!findPlayer(state, playerId)) return ConsoleReply{};
  if (type == "PF") return openFoulModal(state, "ZOLT", playerId);
  return recordPlayerAction(state, ctx, type, playerId, std::nullopt, true);
}

bool usTeamEntry(const MatchState& state, const EventContext& ctx) {
  return !state.filmMode() && ctx.wideScreen && state.opts.console.usEntry == "team";
}

ConsoleReply usLiveScore(MatchState& state, const EventContext& ctx, int points) {
  // Only 1 to 3 points are accepted; the attempt and the make are both counted.
  if (points < 1 || points > 3) return ConsoleReply{};
  ConsoleReply reply;
  TeamTotals& totals = usTeamTotals(state);
  if (points == 1) totals.ftm += 1, totals.fta += 1;
  if (points == 2) totals.pm2 += 1, totals.pa2 += 1;
  if (points == 3) totals.pm3 += 1, totals.pa3 += 1;
  state.scoreUs += points;
  totals.pts += points;  // the team line's own points: a player's basket is on his line
  // Without players there is nobody to credit a plus-minus to.
  ActionData data;
  data.type = points == 1 ? "FTM" : std::to_string(points) + "PM";
  data.team = true;
  data.val = points;
  const std::string id = appendRecord(state, ctx, teamActor(ctx),
                                      "+" + std::to_string(points) + " PTS", std::move(data), reply);
  // Only field goals ask for a court placement; free throws do not.
  if (points >= 2) {
    state.flow.placement = PendingPlacement{id, false};
    reply.next = Next::kPlaceShot;
    reply.text = kPlaceShot;
  }
  return reply;
}

ConsoleReply usLiveMiss(MatchState& state, const EventContext& ctx, int points) {
  if (points < 1 || points > 3) return ConsoleReply{};
  ConsoleReply reply;
  TeamTotals& totals = usTeamTotals(state);
  (points == 1 ? totals.fta : points == 2 ? totals.pa2 : totals.pa3) += 1;
  ActionData data;
  data.type = points == 1 ? "FTA" : std::to_string(points) + "PA";
  data.team = true;
  data.val = 0;
  const std::string text = points == 1 ? "LF raté" : std::to_string(points) + " PTS raté";
  const std::string id = appendRecord(state, ctx, teamActor(ctx), text, std::move(data), reply);
  if (points >= 2) {
    state.flow.placement = PendingPlacement{id, false};
    reply.next = Next::kPlaceShot;
    reply.text = kPlaceShot;
  }
  return reply;
}

namespace {

std::string teamGridText(std::string_view kind) {
  if (kind == "oreb") return "Rebond off.";
  if (kind == "dreb") return "Rebond déf.";
  if (kind == "stl") return "Interception";
  if (kind == "blk") return "Contre";
  return "Balle perdue";
}

std::string cardText(std::string_view type) {
  if (type == "OREB") return "Rebond offensif (adv)";
  if (type == "DREB") return "Rebond défensif (adv)";
  if (type == "STL") return "Interception (adv)";
  if (type == "BLK") return "Contre (adv)";
  return "Balle perdue (adv)";
}

void coverOppStat(MatchState& state, std::string_view kind) {
  // Only rebounds and turnovers set coverage here; steals and blocks do not.
  if (kind == "oreb" || kind == "dreb") state.filmState.oppCoverage.reb = true;
  if (kind == "tov") state.filmState.oppCoverage.tov = true;
}

std::string lower(std::string_view type) {
  std::string out(type);
  // Lowercases ASCII letters only; the cast avoids undefined behaviour for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

ConsoleReply usLiveStat(MatchState& state, const EventContext& ctx, std::string_view kind) {
  // Kinds outside oreb, dreb, stl, blk and tov are ignored.
  int TeamTotals::*field = totalsField(kind);
  if (!field) return ConsoleReply{};
  ConsoleReply reply;
  usTeamTotals(state).*field += 1;
  // Our steal becomes their turnover and our block becomes their missed two, so both sides stay
  // consistent.
  opponentSideOf(state, kind);
  ActionData data;
  // The record type is the uppercased kind, for example "stl" becomes "STL".
  data.type = asciiUpper(kind);
  data.team = true;
  appendRecord(state, ctx, teamActor(ctx), teamGridText(kind), std::move(data), reply);
  reply.pauseClock = pauseOnAction(state);
  return reply;
}

ConsoleReply oppLiveScore(MatchState& state, const EventContext& ctx, int points) {
  if (points < 1 || points > 3) return ConsoleReply{};
  ConsoleReply reply;
  OppShot shot;
  shot.points = points;
  shot.text = "+" + std::to_string(points) + " PTS (adv)";
  // With no player id the shot goes on the opponent totals.
  recordOppShot(state, ctx, shot, reply);
  reply.pauseClock = pauseOnAction(state);
  if (points >= 2 && oppButtonsLayout(state, ctx)) {
    // front() is the record recordOppShot just appended, so the placement attaches to this shot. A
    // placement is asked for only in the opponent-buttons layout.
    state.flow.placement = PendingPlacement{state.currentMatchPbP.front().id, true};
    reply.next = Next::kPlaceShot;
    reply.text = kPlaceOppShot;
  }
  return reply;
}

ConsoleReply oppLiveMiss(MatchState& state, const EventContext& ctx, int points) {
  if (points < 1 || points > 3) return ConsoleReply{};
  ConsoleReply reply;
  OppShot shot;
  shot.points = points;
  shot.made = false;
  shot.text = (points == 1 ? std::string("LF") : std::to_string(points) + " PTS") + " raté (adv)";
  recordOppShot(state, ctx, shot, reply);
  reply.pauseClock = pauseOnAction(state);
  if (points >= 2 && oppButtonsLayout(state, ctx)) {
    state.flow.placement = PendingPlacement{state.currentMatchPbP.front().id, true};
    reply.next = Next::kPlaceShot;
    reply.text = kPlaceOppShot;
  }
  return reply;
}

ConsoleReply oppLiveStat(MatchState& state, const EventContext& ctx, std::string_view kind) {
  int TeamTotals::*field = totalsField(kind);
  if (!field) return ConsoleReply{};
  ConsoleReply reply;
  // This writes to the totals directly, not to any player line.
  oppTotals(state).*field += 1;
  coverOppStat(state, kind);
  // Their block is our missed two, which team entry has no player to count it on.
  if (kind == "blk" && usTeamEntry(state, ctx)) usTeamTotals(state).pa2 += 1;
  // The mirror keeps the totals' points equal to the score after the totals may have been created.
  mirrorOppPoints(state);
  ActionData data;
  // The type is prefixed, for example "dreb" becomes "OPP_DREB".
  data.type = "OPP_" + asciiUpper(kind);
  appendRecord(state, ctx, visActor(state), teamGridText(kind) + " (adv)", std::move(data), reply);
  reply.pauseClock = pauseOnAction(state);
  return reply;
}

ConsoleReply addOppFoul(MatchState& state) { return openFoulModal(state, "OPP"); }

bool oppIndividual(const MatchState& state) {
  return state.filmMode() && state.opts.console.oppEntry != "team";
}

void syncOppPlayers(MatchState& state) {
  // Rebuilds the opponent list from the roster. Players no longer on the roster are dropped, and
  // any unknown status becomes bench.
  std::vector<OppPlayer> players;
  for (const OppPlayer& p : state.oppPlayers) {
    if (findOppRosterEntry(state, p.id)) players.push_back(p);
  }
  for (OppPlayer& p : players) {
    if (p.status != "court" && p.status != "bench") p.status = "bench";
  }
  const std::vector<int>& starters = state.filmState.oppStarters;
  for (const OppRosterEntry& entry : state.oppRoster) {
    const bool known = std::any_of(players.begin(), players.end(),
                                   [&](const OppPlayer& p) { return p.id == entry.id; });
    if (known) continue;
    OppPlayer player;
    player.id = entry.id;
    const auto onCourt = std::count_if(players.begin(), players.end(),
                                       [](const OppPlayer& p) { return p.onCourt(); });
    const bool starter = std::find(starters.begin(), starters.end(), entry.id) != starters.end();
    // Without a starters list, new entries go on court until five are there. For example, with 3
    // already on court and 4 new entries, the first two go on court and the other two go to the
    // bench. With a starters list, only listed entries start on court.
    player.status = (starters.empty() ? onCourt < 5 : starter) ? "court" : "bench";
    players.push_back(player);
  }
  if (std::none_of(players.begin(), players.end(), [](const OppPlayer& p) { return p.onCourt(); })) {
    // If nobody ends up on court, the first five in list order are put on court.
    for (size_t i = 0; i < players.size() && i < 5; ++i) players[i].status = "court";
  }
  state.oppPlayers = std::move(players);
}

ConsoleReply selectOppForShot(MatchState& state, int number) {
  if (!findOppPlayer(state, number)) return ConsoleReply{};
  // A new opponent selection drops any half-entered shot; the next tap is on the court.
  state.flow.selectedOppId = number;
  state.flow.shot.reset();
  ConsoleReply reply;
  reply.next = Next::kShotCourt;
  return reply;
}

ConsoleReply oppQuickStat(MatchState& state, const EventContext& ctx, int number,
                          std::string_view type) {
  OppPlayer* player = findOppPlayer(state, number);
  // The lowered type is used only to find the field, so "DREB" looks up "dreb". The record's type
  // and text use the type as given.
  const std::string kind = lower(type);
  int TeamTotals::*field = totalsField(kind);
  if (!player || !field) return ConsoleReply{};
  ConsoleReply reply;
  const TeamTotals before = player->stats;
  player->stats.*field += 1;
  coverOppStat(state, kind);
  // The change to the player's line is carried into the opponent totals, or only the points when
  // entry is by team.
  followOppLine(state, before, player->stats);
  ActionData data;
  data.type = "OPP_" + std::string(type);
  data.oppPlayerId = number;
  appendRecord(state, ctx, oppPlayerActor(state, number), cardText(type), std::move(data), reply);
  reply.pauseClock = pauseOnAction(state);
  return reply;
}

ConsoleReply oppFoulFromCard(MatchState& state, int number) {
  if (!findOppPlayer(state, number)) return ConsoleReply{};
  return openFoulModal(state, "OPP", number);
}

ConsoleReply teamStat(MatchState& state, const EventContext& ctx, std::string_view side,
                      std::string_view kind, std::optional<std::string> tovKind) {
  // Any side other than "us" or "opp" is ignored.
  const bool us = side == "us";
  if (!us && side != "opp") return ConsoleReply{};
  // These team counters are kept apart from the TeamTotals lines.
  TeamCounters& counters = us ? state.filmState.teamUs : state.filmState.teamOpp;
  std::string type, text;
  // Only oreb, dreb and tov are accepted; other kinds record nothing.
  if (kind == "oreb") {
    counters.oreb += 1, type = "TEAM_OREB", text = "Rebond offensif d'équipe";
  } else if (kind == "dreb") {
    counters.dreb += 1, type = "TEAM_DREB", text = "Rebond défensif d'équipe";
  } else if (kind == "tov") {
    counters.tov += 1, type = "TEAM_TOV", text = "Balle perdue d'équipe";
  } else {
    return ConsoleReply{};
  }
  if (!us) coverOppStat(state, kind);
  ConsoleReply reply;
  ActionData data;
  data.type = type;
  data.team = true;
  data.side = std::string(side);
  // The turnover sub-kind is kept only on team turnovers.
  if (kind == "tov" && tovKind) data.tovKind = std::move(tovKind);
  appendRecord(state, ctx, us ? teamActor(ctx) : visActor(state), text, std::move(data), reply);
  reply.pauseClock = pauseOnAction(state);
  return reply;
}

ConsoleReply openTeamTovPicker(MatchState& state, std::string_view side) {
  ConsoleReply reply;
  // Only opens the picker; no state changes and nothing is recorded.
  if (side != "us" && side != "opp") return reply;
  reply.next = Next::kTeamTovPicker;
  reply.text = "Balle perdue d'équipe";
  return reply;
}

ConsoleReply openCoachFoulModal(MatchState& state, const EventContext& ctx,
                                std::string_view side) {
  const bool us = side == "us";
  if (!us && side != "opp") return ConsoleReply{};
  // The side is the team charged with the foul, and it waits in flow until confirmCoachFoul.
  state.flow.coachFoulSide = std::string(side);
  ConsoleReply reply;
  reply.next = Next::kCoachFoul;
  reply.text =
      "Enregistrée contre le coach : elle ne compte pas dans les fautes d'équipe et ne fait pas "
      "avancer vers le bonus. 1 LF + possession pour " +
      (us ? oppSideName(state) : ourSideName(ctx)) + ".";
  // The other side shoots: our players on court, or the opponent's when they have cards (an
  // empty list means the opponent's team shot).
  reply.candidates = us ? (oppIndividual(state) ? oppOnCourtIds(state) : std::vector<int>{})
                        : onCourtIds(state);
  return reply;
}

ConsoleReply confirmCoachFoul(MatchState& state, const EventContext& ctx,
                              std::optional<CoachFoulShooter> shooter) {
  if (!state.flow.coachFoulSide) return ConsoleReply{};
  // Read and cleared first, so a second confirm does nothing.
  const std::string side = *state.flow.coachFoulSide;
  state.flow.coachFoulSide.reset();
  const bool us = side == "us";
  ConsoleReply reply;
  (us ? state.filmState.teamUs : state.filmState.teamOpp).techCoach += 1;
  ActionData data;
  data.type = "COACH_FOUL";
  data.team = true;
  data.side = side;
  data.foulType = "technique";
  data.ftCount = 1;
  appendRecord(state, ctx, actorText("COACH", firstWord(us ? ourSideName(ctx) : oppSideName(state))),
               "Faute technique — coach / banc", std::move(data), reply);
  // Without a shooter the foul is recorded but no free throw opens.
  if (!shooter) return reply;
  ConsoleReply ft;
  if (us) {
    // A known opponent shoots individually; otherwise the throw goes to the opponent team, with id
    // 0.
    ft = shooter->playerId && findOppPlayer(state, *shooter->playerId)
             ? openFTSequence(state, *shooter->playerId, 1, "opp", "technique")
             : openFTSequence(state, 0, 1, "opp-team", "technique");
  } else if (shooter->playerId && findPlayer(state, *shooter->playerId)) {
    ft = openFTSequence(state, *shooter->playerId, 1, "us", "technique");
  }
  reply.next = ft.next;
  reply.text = ft.text;
  return reply;
}

ConsoleReply openOwnBasket(MatchState& state, const EventContext& ctx, std::string_view side) {
  const bool us = side == "us";
  if (!us && side != "opp") return ConsoleReply{};
  // The side is the team that scored into its own basket. credited starts false and blocks double
  // credit later.
  state.flow.ownBasket = OwnBasketFlow{std::string(side), false};
  ConsoleReply reply;
  reply.next = Next::kOwnBasketCredit;
  reply.text = "+2 pour " + (us ? oppSideName(state) : ourSideName(ctx));
  // The beneficiary is the other side; an empty list offers only the team.
  if (us) {
    reply.candidates = oppIndividual(state) ? oppOnCourtIds(state) : std::vector<int>{};
  } else if (!usTeamEntry(state, ctx)) {
    reply.candidates = onCourtIds(state);
  }
  return reply;
}

ConsoleReply ownBasketCredit(MatchState& state, const EventContext& ctx,
                             std::optional<int> playerId) {
  if (!state.flow.ownBasket || state.flow.ownBasket->credited) return ConsoleReply{};
  // An own basket by the opponent is credited to us.
  const bool creditUs = state.flow.ownBasket->side == "opp";
  ConsoleReply reply;
  if (creditUs) {
    // A missing or unknown player puts the two points on our team totals instead.
    MatchPlayer* player = playerId ? findPlayer(state, *playerId) : nullptr;
    state.scoreUs += 2;
    if (player) {
      player->stats.pm2 += 1, player->stats.pa2 += 1, player->stats.pts += 2;
    } else {
      TeamTotals& totals = usTeamTotals(state);
      totals.pm2 += 1, totals.pa2 += 1, totals.pts += 2;
    }
    // Our on-court players gain the two points in plus-minus.
    applyPlusMinus(state, 2, reply);
    ActionData data;
    data.type = "2PM";
    data.val = 2;
    data.ownBasket = true;
    if (player) {
      data.playerId = player->id;
    } else {
      data.team = true;
    }
    data.courtIds = onCourtIds(state);
    appendRecord(state, ctx, player ? playerActor(*player) : teamActor(ctx),
                 "+2 PTS (contre son camp)", std::move(data), reply);
  } else {
    OppShot shot;
    shot.points = 2;
    // An unknown opponent id falls back to the totals. recordOppShot then applies the negative
    // plus-minus to our players.
    if (playerId && findOppPlayer(state, *playerId)) shot.playerId = playerId;
    shot.text = "+2 PTS (contre son camp) (adv)";
    ActionData extra;
    extra.ownBasket = true;
    shot.extra = extra;
    recordOppShot(state, ctx, shot, reply);
  }
  // credited stays true until ownBasketFinish clears the flow, so a repeated credit call does
  // nothing.
  state.flow.ownBasket->credited = true;
  reply.pauseClock = pauseOnAction(state);
  reply.next = Next::kOwnBasketSituation;
  reply.text = "Dans quelle situation ?";
  return reply;
}

ConsoleReply ownBasketFinish(MatchState& state, const EventContext& ctx,
                             std::optional<OwnBasketSituation> situation) {
  if (!state.flow.ownBasket) return ConsoleReply{};
  const OwnBasketFlow flow = *state.flow.ownBasket;
  // The flow is cleared on every path. Without a credit or a chosen situation, nothing more is
  // recorded.
  state.flow.ownBasket.reset();
  if (!flow.credited || !situation) return ConsoleReply{};
  const std::string beneficiary = flow.side == "us" ? "opp" : "us";
  // A rebound gives the beneficiary an offensive team rebound. Any other situation is a team
  // turnover of kind "own_basket" for the side that scored into its own basket.
  if (*situation == OwnBasketSituation::kRebound) return teamStat(state, ctx, beneficiary, "oreb");
  return teamStat(state, ctx, flow.side, "tov", "own_basket");
}

}  // namespace troka::match
