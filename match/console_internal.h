#pragma once
// Helpers shared by the console's source files, kept out of the library's interface.

#include <string>
#include <string_view>

#include "match/console.h"

namespace troka::match::internal {

ConsoleReply refused(std::string text);

// The side names used in the console's texts: the club short name (else "NOUS"), the opponent
// name (else "Adversaire").
std::string ourSideName(const EventContext& ctx);
std::string oppSideName(const MatchState& state);

// Actor texts of records: "#7 Tom", "#VIS Saint", "#TEAM Zolt", "#COACH Zolt" (markup-escaped).
std::string actorText(std::string_view actorId, std::string_view name);
std::string playerActor(const MatchPlayer& player);
std::string oppPlayerActor(const MatchState& state, int number);
std::string visActor(const MatchState& state);
std::string teamActor(const EventContext& ctx);

// Appends a record newest first with the time and score of now; returns its id.
std::string appendRecord(MatchState& state, const EventContext& ctx, std::string actor,
                         std::string text, ActionData data, ConsoleReply& reply);
ActionRecord* findRecord(MatchState& state, std::string_view id);

// Adds `delta` to every one of our players on court.
void applyPlusMinus(MatchState& state, int delta, ConsoleReply& reply);

// Counters by action: our stat line field of a player action type ("2PA", "OREB"…), the totals
// field of a grid kind ("oreb"…, lower case), the made and attempted fields of a shot worth
// `points` (1 for a free throw). Null for a type or kind that counts nowhere.
int StatLine::*playerField(std::string_view type);
int TeamTotals::*totalsField(std::string_view kind);
int TeamTotals::*madeField(int points);
int TeamTotals::*attemptField(int points);

TeamTotals& oppTotals(MatchState& state);     // created on first use
TeamTotals& usTeamTotals(MatchState& state);  // created on first use
// Keeps the opponent's points equal to their score.
void mirrorOppPoints(MatchState& state);
// An opponent player's line went from `before` to `after`: with opponents recorded player by
// player their totals change by as much (what belongs to no player, like the turnover of our steal,
// stays in them); in opponent team entry only the points follow the score.
void followOppLine(MatchState& state, const TeamTotals& before, const TeamTotals& after);

bool pauseOnAction(const MatchState& state);
// The opponent-buttons layout: opponent shots are placed on a pop-up court.
bool oppButtonsLayout(const MatchState& state, const EventContext& ctx);

// Candidates of an assist question: the shooter's team-mates on court.
std::vector<int> teammatesOnCourt(const MatchState& state, int shooterId);
std::vector<int> oppTeammatesOnCourt(const MatchState& state, int shooterId);

// Records an opponent player's or the opponent team's made basket or miss worth `points`
// (1 for a free throw) with its counters, score and plus-minus.
struct OppShot {
  int points = 2;
  bool made = true;
  std::optional<int> playerId;
  std::optional<ShotPosition> coords;
  bool andOne = false;
  std::string text;
  std::optional<ActionData> extra;  // ft, is3, ftSeq, ownBasket to carry over to the record
};
void recordOppShot(MatchState& state, const EventContext& ctx, const OppShot& shot,
                   ConsoleReply& reply);

}  // namespace troka::match::internal
