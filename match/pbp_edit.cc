/*
 * Corrects recorded actions in place. Deleting a record finds it by id, has `applyRecordEffect`
 * called with -1 in a scope built before the record leaves the list, lowers the running score of
 * the records in front of it, then erases it. Reassigning checks the requested role against
 * `editableRoles`, then moves the counters of the old holder to the new one and rewrites the
 * record's ids and names. Every decrement goes through `take`, which floors at 0, and both
 * operations answer a change and an undo step only when they acted.
 */
#include "match/pbp_edit.h"

#include <algorithm>

#include "match/console_internal.h"
#include "match/record_effect.h"
#include "match/record_time.h"

namespace troka::match {

using namespace internal;

namespace {

// Floors at zero: a counter of 1 taking 3 becomes 0, not -2.
void take(int& counter, int n = 1) { counter = std::max(0, counter - n); }

// Team fouls: a foul of an earlier period is no longer in those shown, and no longer in the bonus
// count once the count started again.
EffectScope scopeOf(MatchState& state, std::size_t index) {
  const ActionRecord& record = state.currentMatchPbP[index];
  EffectScope scope;
  // The stint is looked up by the record's index, so this must run while the record is still in
  // the list.
  scope.stint = stintOfRecord(state, index);
  const ClockPosition now = clockPosition(state);
  // A time that cannot be parsed places the foul in neither the shown count nor the bonus count.
  if (const std::optional<ClockPosition> then = parseRecordTime(record.time)) {
    scope.shownFouls = samePeriod(*then, now);
    scope.bonusFouls = !bonusResetBetween(state.opts, *then, now);
  } else {
    scope.shownFouls = scope.bonusFouls = false;
  }
  return scope;
}

}  // namespace

ConsoleReply deleteSpecificAction(MatchState& state, const EventContext& ctx,
                                  std::string_view recordId) {
  auto& pbp = state.currentMatchPbP;
  // Only the first record with this id is taken.
  const auto it = std::find_if(pbp.begin(), pbp.end(), [&](const ActionRecord& r) { return r.id == recordId; });
  if (it == pbp.end()) return ConsoleReply{};
  // Copied because the erase below would otherwise leave it dangling.
  const ActionRecord record = *it;
  const std::size_t index = static_cast<std::size_t>(it - pbp.begin());
  // The scope is built from the index before the erase shifts the list.
  const ScoreChange taken = applyRecordEffect(state, ctx, record, -1, scopeOf(state, index));
  // The newer records were scored after the deleted points.
  for (std::size_t i = 0; i < index; ++i) {
    // The front of the list is the newest record. For example, deleting a three under a later
    // opponent basket stored at 3-4 turns that basket into 0-4.
    take(pbp[i].scoreUs, taken.us);
    take(pbp[i].scoreOpp, taken.opp);
  }
  pbp.erase(pbp.begin() + static_cast<std::ptrdiff_t>(index));
  // A pending placement tied to the deleted record would point at nothing, so it is dropped.
  if (state.flow.placement && state.flow.placement->recordId == recordId) state.flow.placement.reset();
  ConsoleReply reply;
  reply.changed = true;
  reply.undoStep = true;
  return reply;
}

namespace {

// What a type puts on its author's line.
struct Amounts {
  // One field per StatLine counter that an author's action adds, so that `moveAmounts` can pair
  // them by name.
  int pm2 = 0, pa2 = 0, pm3 = 0, pa3 = 0, ftm = 0, fta = 0, pts = 0;
  int oreb = 0, dreb = 0, tov = 0, stl = 0, blk = 0, pf = 0;
};

// No value means the type has no individual line, and `editableRoles` then offers no author role.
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
  // A member-pointer table so that every counter moves through the same floor-and-add step.
  const std::pair<int StatLine::*, int> fields[] = {
      {&StatLine::pm2, a.pm2}, {&StatLine::pa2, a.pa2}, {&StatLine::pm3, a.pm3},
      {&StatLine::pa3, a.pa3}, {&StatLine::ftm, a.ftm}, {&StatLine::fta, a.fta},
      {&StatLine::pts, a.pts}, {&StatLine::oreb, a.oreb}, {&StatLine::dreb, a.dreb},
      {&StatLine::tov, a.tov}, {&StatLine::stl, a.stl}, {&StatLine::blk, a.blk},
      {&StatLine::pf, a.pf}};
  for (const auto& [field, n] : fields) {
    // The old holder is floored at 0, while the new one gains the full amount.
    take(from.*field, n);
    to.*field += n;
  }
}

// Pairs are keyed "assister-scorer". The old key loses one and disappears at 0, and the new key
// gains one. For example, 5-7 becoming 5-9 leaves only "5-9": 1.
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
  // A record without data, or a team-level record, offers no role.
  if (!record.actionData || record.actionData->team.value_or(false)) return roles;
  const ActionData& d = *record.actionData;
  // The author role needs both a player and a type that `authorAmounts` knows.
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
  // From here on each role's optional id is known to be set, which is why they are dereferenced.
  if (std::find(roles.begin(), roles.end(), role) == roles.end()) return ConsoleReply{};
  ActionData& d = *record->actionData;
  if (role == EditRole::kAuthor) {
    // Giving the basket to its own assister is rejected, like giving it to the current author.
    if (*d.playerId == playerId || (d.assistId && *d.assistId == playerId)) return ConsoleReply{};
    MatchPlayer* old = findPlayer(state, *d.playerId);
    StatLine gone;  // an author no longer in the match has nothing to give back
    // The dereference holds because the author role is listed only when `authorAmounts` has a
    // value.
    moveAmounts(old ? old->stats : gone, player->stats, *authorAmounts(d));
    // The assister stays and the pair follows the new scorer.
    if (d.assistId) movePair(state, *d.assistId, *d.playerId, *d.assistId, playerId);
    d.playerId = playerId;
    // The shot's coordinates are rewritten only if they already name a player.
    if (d.coords && d.coords->playerId) d.coords->playerId = playerId;
    record->player = playerActor(*player);
  } else if (role == EditRole::kAssist) {
    // An assist to the scorer himself is rejected.
    if (*d.assistId == playerId || (d.playerId && *d.playerId == playerId)) return ConsoleReply{};
    if (MatchPlayer* old = findPlayer(state, *d.assistId)) take(old->stats.ast);
    player->stats.ast += 1;
    if (d.playerId) movePair(state, *d.assistId, *d.playerId, playerId, *d.playerId);
    d.assistId = playerId;
    d.assistName = displayFirstName(*player);
    // The stored text names the assister too.
    if (const auto at = record->action.find(" (Passe de #"); at != std::string::npos) {
      // Everything from the marker on is replaced. For example, "2 PTS Marqué (Passe de #5 X)"
      // becomes "2 PTS Marqué (Passe de #10 Sami)", and a text without the marker is left as it
      // is.
      record->action = record->action.substr(0, at) + " (Passe de #" + std::to_string(playerId) +
                       " " + *d.assistName + ")";
    }
  } else {
    // Only the same player is refused here; the foul's author is not checked.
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
