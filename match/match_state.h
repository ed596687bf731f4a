#pragma once
// The state of one running match: who plays, the score, the team fouls, every player's stat line,
// the opponent's figures and the play-by-play. The console's operations (console.h) change it; the
// clock, lineups, undo and persistence build on it. Typed all the way: JSON appears only in the
// codec (match_json.h), and each struct keeps the stored fields it does not know in `extra` so a
// record written by a newer version survives being read and saved here.
//
// Player ids are jersey numbers. Our side is "ZOLT" in fouls and timeouts and "us" elsewhere; the
// opponent is "OPP" in fouls and "opp" elsewhere.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "match/match_options.h"

namespace troka::match {

// One of our players' counters for the match. Attempts include the made shots.
struct StatLine {
  int pts = 0, pm2 = 0, pa2 = 0, pm3 = 0, pa3 = 0, ftm = 0, fta = 0;
  int ast = 0, oreb = 0, dreb = 0, tov = 0, stl = 0, blk = 0, pf = 0, fd = 0;
  int pm = 0;          // plus-minus while on court
  int timePlayed = 0;  // seconds on court
  int min = 0;         // minutes played, as written when the match is consolidated
  bool operator==(const StatLine&) const = default;
};

// The opponent's counters, for one opponent player or for a whole team entered without players
// (the opponent's totals, or ours in team entry). No plus-minus on that side.
struct TeamTotals {
  int pts = 0, pm2 = 0, pa2 = 0, pm3 = 0, pa3 = 0, ftm = 0, fta = 0;
  int oreb = 0, dreb = 0, ast = 0, stl = 0, blk = 0, tov = 0;
  int pf = 0, fd = 0;
  bool operator==(const TeamTotals&) const = default;
};
using OppStatLine = TeamTotals;

// Rebounds and turnovers that belong to no player (ball out or a violation before anyone controls
// it, 24/8/5-second calls) and technical fouls on the coach or bench.
struct TeamCounters {
  int oreb = 0, dreb = 0, tov = 0, techCoach = 0;
  bool any() const { return oreb || dreb || tov || techCoach; }
  bool operator==(const TeamCounters&) const = default;
};

// Which opponent figures were actually recorded, so statistics know what to trust.
struct OppCoverage {
  bool shots = false, ft = false, reb = false, tov = false;
  bool operator==(const OppCoverage&) const = default;
};

// One of our match players: a copy of his roster record (without photo) with his status and line.
struct MatchPlayer {
  int id = 0;
  std::string name, firstName, lastName, uid;
  std::string status = "bench";  // "court" | "bench"
  StatLine stats;
  Json extra = Json::object();       // the other roster fields (position, licence…)
  Json statsExtra = Json::object();  // stored counters this version does not keep
  bool onCourt() const { return status == "court"; }
};

// One opponent number on the sheet.
struct OppRosterEntry {
  int id = 0;
  bool starter = false;  // stored `_starter`
  std::string name;      // at most 28 characters, may be empty
  Json extra = Json::object();
};

// An opponent player of the film console, with his own line.
struct OppPlayer {
  int id = 0;
  std::string status = "bench";
  OppStatLine stats;
  Json extra = Json::object();
  Json statsExtra = Json::object();
  bool onCourt() const { return status == "court"; }
};

// Where a shot was taken, in percent of the half-court drawing from its top-left corner.
struct ShotPosition {
  double x = 0, y = 0;
  std::string dotId;            // "dot-" + milliseconds, names the mark on the drawing
  std::optional<int> playerId;  // our shooter
  Json extra = Json::object();
  bool operator==(const ShotPosition&) const = default;
};

struct FtSeq {
  int n = 0, total = 0;
  bool operator==(const FtSeq&) const = default;
};

// The data of an action; `type` decides which fields mean something. Yes/no fields are optional
// because a stored `false` and a missing field are read differently by the labels.
struct ActionData {
  std::string type;
  std::optional<int> playerId, oppPlayerId, val, assistId, oppAssist, quarterFoul;
  std::optional<int> drawnById, oppDrawnById, ftCount;
  std::optional<bool> team, andOne, ft, is3, ownBasket, noVictim;
  std::optional<std::string> side, assistName, foulType, foulContext, tovType, tovKind, arrow;
  std::optional<std::vector<int>> courtIds;
  std::optional<ShotPosition> coords;
  std::optional<FtSeq> ftSeq;
  // The context stamped by the clock and lineup keeper: defences and declared systems.
  std::optional<std::string> ourDef, oppDef, system, oppSystem, phase;
  Json extra = Json::object();  // video time, film context answers, later fields
  bool operator==(const ActionData&) const = default;
};

// One line of the play-by-play. `scoreUs`/`scoreOpp` are the score after the action.
struct ActionRecord {
  std::string id;      // milliseconds + up to four digits, unique in the match
  std::string player;  // "#<actor id> <first name>", markup-escaped as stored
  std::string action;  // the French text shown when the type has no label
  std::string time;    // "[Q1 9:58]"
  std::optional<ActionData> actionData;
  int scoreUs = 0, scoreOpp = 0;
  Json extra = Json::object();
  bool operator==(const ActionRecord&) const = default;
};

struct FilmState {
  std::optional<TeamTotals> opp;     // the opponent's totals, created on first use
  std::optional<TeamTotals> usTeam;  // our totals in team entry, created on first use
  TeamCounters teamUs, teamOpp;
  OppCoverage oppCoverage;
  Json possessions;  // {us, opp} carried from a reopened record; null when none
  std::vector<int> oppStarters;
  Json sourceMatchId;  // the reopened match record's id in film mode; null when none
};

// The period: 1..n, or overtime number `otCount` (the stored `currentQuarter` is then "OT").
struct Period {
  int quarter = 1;
  bool overtime = false;
  bool operator==(const Period&) const = default;
};

// A lineup stint: a span of the match with the same five of ours on court.
struct Stint {
  std::vector<int> players;  // ascending
  int duration = 0;          // seconds the clock ran during it
  int pm = 0;                // points scored minus points conceded during it
  std::optional<Period> startQ, endQ;
  std::optional<int> startTime, endTime;  // clock seconds when it opened, closed
  // The overtime number at the start and the end (every overtime reads "OT" in startQ/endQ);
  // absent in records of older versions.
  std::optional<int> startOt, endOt;
  Json extra = Json::object();
  bool operator==(const Stint&) const = default;
};

// A span of the match played under the same two defence schemes, with the scores and clock at
// its start and (once closed) at its end.
struct DefSegment {
  std::string ourDef = "man", oppDef = "man";  // "man" | "zone" | "press"
  Period q;
  int usStart = 0, oppStart = 0, clockStart = 0;
  std::optional<int> usEnd, oppEnd, clockEnd;
  Json extra = Json::object();
  bool operator==(const DefSegment&) const = default;
};

// ---- Console flow: what the console is waiting for. Not stored with the match. ----

struct PendingShot {
  ShotPosition position;
  int points = 2;
  bool opponent = false;  // a film opponent's shot
};

struct PendingAssist {
  std::string type;  // "2PM" | "3PM"
  int scorerId = 0;
  std::optional<ShotPosition> position;
};

// A basket that completes an and-one, to be placed by the next court tap.
struct PendingAndOne {
  int points = 2;
  int shooterId = 0;
  int freeThrows = 1;
  bool opponent = false;  // an opponent player's basket (our foul, film opponents)
};

struct FreeThrowRun {
  int shooterId = 0;  // 0 for "opp-team"
  std::string side;   // "us" | "opp" | "opp-team"
  int total = 0;
  std::string context;  // the foul context ("sur_tir_2", "technique"…)
  int made = 0;
  int current = 0;  // throws taken
  std::optional<std::string> assistTargetId;  // the first made throw after a shooting foul
};

struct PendingFtAssist {
  int shooterId = 0;
  std::string side;  // "us" | "opp"
  std::string targetId;
  std::vector<int> candidates;
};

// A shot recorded by a grid button whose position the next court tap may still give.
struct PendingPlacement {
  std::string recordId;
  bool opponent = false;
};

// The foul view being filled.
struct FoulDraft {
  std::string side;  // fouling side: "ZOLT" | "OPP"
  std::optional<int> foulerId;
  std::string type;     // "" until chosen
  std::string context;  // "" until chosen
  bool noVictim = false;
  std::optional<int> fouledId;  // the fouled player or the shooter, on the fouled side
};

struct OwnBasketFlow {
  std::string side;  // the side that scored against itself: "us" | "opp"
  bool credited = false;
};

struct ConsoleFlow {
  std::optional<PendingShot> shot;
  std::optional<PendingAssist> assist;
  std::optional<PendingAndOne> andOne;
  std::optional<FreeThrowRun> freeThrows;
  std::optional<PendingFtAssist> ftAssist;
  std::optional<PendingPlacement> placement;
  std::optional<FoulDraft> foul;
  std::optional<OwnBasketFlow> ownBasket;
  std::optional<int> selectedOppId;  // film: the opponent whose shot the next tap places
  std::optional<std::string> coachFoulSide;  // the side penalised in the open coach-foul view
};

struct MatchState {
  // From the setup.
  std::vector<MatchPlayer> roster;
  std::vector<int> selectedStarters, matchSquad;
  std::string opponentName = "VISITEUR";
  std::string matchType, matchLocation;
  std::vector<OppRosterEntry> oppRoster;

  // Counters.
  int scoreUs = 0, scoreOpp = 0;
  int foulsZOLT = 0, foulsOpp = 0;                // team fouls of the period, on the scoreboard
  int quarterFoulsZOLT = 0, quarterFoulsOpp = 0;  // team fouls counted for the bonus
  int timeoutsZOLT = 0, timeoutsOpp = 0;

  // Clock position, kept by the clock module; used here for the time of each action.
  Period currentQuarter;
  int otCount = 1;
  int timeInSeconds = 600;
  std::vector<int> courtOrder;  // the order of our on-court cards

  std::optional<int> selectedPlayerId;  // not stored
  std::vector<OppPlayer> oppPlayers;
  std::map<std::string, int> matchDuos;  // "assisterId-scorerId" → assisted baskets
  FilmState filmState;
  std::vector<ActionRecord> currentMatchPbP;  // newest first
  // Lineup stints: the open one (always one while the match runs) and the closed ones in order.
  std::optional<Stint> currentLineupStint;
  std::vector<Stint> matchLineups;
  // The side that gets the ball at the next held ball: "us", "opp"; none until declared.
  std::optional<std::string> possArrow;
  // Defence schemes now, the closed segments in order and the open one (one while the match runs).
  std::string ourDefense = "man", oppDefense = "man";
  std::vector<DefSegment> defSegments;
  std::optional<DefSegment> defSegOpen;
  // The offensive systems declared for the possession under way, when any.
  std::optional<std::string> ourSystem, oppSystem;

  MatchOpts opts;       // the options this match is played with
  std::string mode;     // "film" in the film room, "" live
  std::string draftKey;

  ConsoleFlow flow;  // not stored
  Json extra = Json::object();  // stored fields owned by other modules (stints, tags, undo…)

  bool filmMode() const { return mode == "film"; }
};

// Our player with that number, or nullptr.
MatchPlayer* findPlayer(MatchState& state, int id);
const MatchPlayer* findPlayer(const MatchState& state, int id);
OppPlayer* findOppPlayer(MatchState& state, int id);
const OppPlayer* findOppPlayer(const MatchState& state, int id);
const OppRosterEntry* findOppRosterEntry(const MatchState& state, int id);

// Our on-court ids in card order: the court order first, then any other on-court player by number.
std::vector<int> onCourtIds(const MatchState& state);
// The film opponents on court, in list order.
std::vector<int> oppOnCourtIds(const MatchState& state);

// "Q1".."Qn", "OT", "OT2"…
std::string periodLabel(const MatchState& state);
// "[Q1 9:58]".
std::string clockText(const MatchState& state);

// The name shown after "#id": the stored first name, else the first word of the name.
std::string displayFirstName(const MatchPlayer& player);
// The first word of a text.
std::string firstWord(const std::string& text);

// `calcEVAL`: points, rebounds, assists, steals and blocks, minus missed shots of every kind and
// turnovers. Fouls do not count.
double calcEVAL(const StatLine& line);

}  // namespace troka::match
