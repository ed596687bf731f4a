#pragma once
// The recording operations of the match console. Each one changes the counters of a MatchState
// exactly as one basketball event does, appends its play-by-play record(s) newest first, and
// answers what the screen shows next. Pure: no clock reads, no store, no page; the time of the
// event comes in the EventContext.
//
// What the caller does around every call:
//   - copy the state before the call and keep the copy as an undo step when `undoStep` is set;
//   - add `plusMinus` to the open lineup stint (the players on court already have it);
//   - stamp the `recordsAdded` newest records with the defence and system context;
//   - stop a running clock when `pauseClock` is set; save when `changed` is set.
// A reply with an `error` changed nothing; the text is shown as it is.
//
// Names follow the console's actions (`addStat`, `confirmFoul`, `recordFT`…). Not thread-safe:
// one state belongs to one console.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "match/match_state.h"

namespace troka::match {

inline constexpr const char* kPickPlayerFirst = "Sélectionnez un joueur d'abord !";
inline constexpr const char* kPickFoulType = "Sélectionnez un type de faute";
inline constexpr const char* kPickFoulContext = "Sélectionnez le contexte de la faute";
inline constexpr const char* kPickFouledPlayer =
    "Sélectionne d'abord le joueur fauté avant de confirmer.";
inline constexpr const char* kPickFouledOpp = "Désigne l'adversaire fauté avant de confirmer.";
inline constexpr const char* kPlaceShot = "Placez le tir sur le terrain (ou fermez pour ignorer).";
inline constexpr const char* kPlaceOppShot =
    "Placez le tir adverse sur le terrain (ou fermez pour ignorer).";
inline constexpr const char* kAndOnePrompt = "And One — Tracez le tir sur le terrain";
inline constexpr const char* kWhoAssisted = "Qui a fait la passe décisive ?";
inline constexpr const char* kWhoAssistedFoul = "Qui a fait la passe qui a provoqué la faute ?";
inline constexpr const char* kNoAssist = "Aucune passe décisive";

// What the caller knows that the match does not.
struct EventContext {
  std::int64_t nowMs = 0;      // wall time: record ids and shot-mark ids
  std::string clubShortName;   // our side's name in texts and team-level records
  bool wideScreen = true;      // at least 768 px: team entry and the opponent-buttons layout
};

// The view the console opens next.
enum class Next {
  kNone,
  kShotResult,        // "MARQUÉ" / "RATÉ" for flow.shot; text "Tir à 2P détecté"
  kShotCourt,         // the court, to place the selected opponent's shot
  kAssistChoice,      // kWhoAssisted among `candidates`, or kNoAssist
  kFoulView,          // the foul view for flow.foul; `candidates` = our possible foulers
  kFreeThrow,         // the free-throw view; text "LF 1 / 2"
  kFreeThrowAssist,   // kWhoAssistedFoul among `candidates`, or kNoAssist
  kPlaceShot,         // the court, to place the shot just recorded; text the prompt
  kAndOneShot,        // the court, for the and-one basket; text kAndOnePrompt
  kTeamTovPicker,     // "24s", "8s", "5s"
  kCoachFoul,         // text the explanation; `candidates` the possible shooters
  kOwnBasketCredit,   // text "+2 pour {team}"; `candidates` the beneficiary's players
  kOwnBasketSituation,
};

// A short message for the coach: its translation key, the French text with {name} parameters,
// and how long it shows.
struct Notice {
  std::string key, text;
  Json params = Json::object();
  int ms = 2200;
};

struct ConsoleReply {
  std::string error;       // non-empty: refused, nothing changed
  bool changed = false;    // the match changed: save it
  bool undoStep = false;   // the state before the call is an undo step
  Next next = Next::kNone;
  std::string text;
  std::vector<int> candidates;
  int recordsAdded = 0;
  int plusMinus = 0;       // added to every player on court, and owed to the open stint
  bool pauseClock = false;
  std::optional<Notice> notice;
  bool ok() const { return error.empty(); }
};

// ---- Shots --------------------------------------------------------------------------------

// The shot's value from a tap in percent of the half-court drawing: on a 500 × 310 grid with the
// basket at (250, 50), a shot farther than 225 units (the 6.75 m line) is worth 3, on the line 2.
int shotPoints(double xPercent, double yPercent);
int shotPointsOnGrid(double gx, double gy);

// Selects one of our players on court for the next action. Ignored while an and-one basket is
// waiting to be placed, or when the player is not on court. Forgets a pending shot.
ConsoleReply selectPlayer(MatchState& state, int playerId);
void deselectPlayer(MatchState& state);

// A tap on the court. In order: places the shot a grid button just recorded; places a pending
// and-one basket (ours through the assist step, an opponent's at once, then the free throws);
// starts a shot by the selected opponent (film) or player. kPickPlayerFirst when nobody is
// selected.
ConsoleReply handleCourtClick(MatchState& state, const EventContext& ctx, double xPercent,
                              double yPercent);

// The result of the pending shot: made opens the assist step, missed records the attempt.
ConsoleReply confirmShotChoice(MatchState& state, const EventContext& ctx, bool made);
// Starts the assist step for a made basket ("2PM" | "3PM") of the selected player.
ConsoleReply initiateAssistChoice(MatchState& state, std::string_view type,
                                  std::optional<ShotPosition> position);
// Records the made basket waiting for its assist; `assisterId` none (or the scorer) means no
// assist. Opens the free throws when it completed an and-one.
ConsoleReply confirmScoreWithAssist(MatchState& state, const EventContext& ctx,
                                    std::optional<int> assisterId);
void cancelShot(MatchState& state);

// ---- Player actions (our team, individual entry) --------------------------------------------

// `type`: "2PA", "3PA", "OREB", "DREB", "STL", "BLK", "TOV", or "PF" (opens the foul view).
// For the selected player, who is deselected afterwards.
ConsoleReply addStat(MatchState& state, const EventContext& ctx, std::string_view type,
                     std::optional<ShotPosition> position = std::nullopt);
// The same from a court card's buttons: stores the on-court list, keeps the selection.
ConsoleReply quickStat(MatchState& state, const EventContext& ctx, std::string_view type,
                       int playerId);

// ---- Team entry (our team without players) ----------------------------------------------------

// Whether our side is entered as a team: the option, on a wide screen, outside the film room.
bool usTeamEntry(const MatchState& state, const EventContext& ctx);
ConsoleReply usLiveScore(MatchState& state, const EventContext& ctx, int points);
ConsoleReply usLiveMiss(MatchState& state, const EventContext& ctx, int points);
// `kind`: "oreb", "dreb", "stl", "blk", "tov".
ConsoleReply usLiveStat(MatchState& state, const EventContext& ctx, std::string_view kind);

// ---- Opponent team grid -----------------------------------------------------------------------

ConsoleReply oppLiveScore(MatchState& state, const EventContext& ctx, int points);
ConsoleReply oppLiveMiss(MatchState& state, const EventContext& ctx, int points);
ConsoleReply oppLiveStat(MatchState& state, const EventContext& ctx, std::string_view kind);
ConsoleReply addOppFoul(MatchState& state);

// ---- Opponent players (film room, individual opponent entry) ----------------------------------

// Whether opponents are recorded player by player (film room with individual opponent entry).
bool oppIndividual(const MatchState& state);
// Brings the opponent players in line with the opponent roster: new numbers get an empty line
// (on court when setup starters, or while fewer than five are on court), numbers gone are
// dropped, unknown statuses read as bench, and the first five go on court when nobody is.
void syncOppPlayers(MatchState& state);
ConsoleReply selectOppForShot(MatchState& state, int number);
// `type`: "OREB", "DREB", "STL", "BLK", "TOV".
ConsoleReply oppQuickStat(MatchState& state, const EventContext& ctx, int number,
                          std::string_view type);
ConsoleReply oppFoulFromCard(MatchState& state, int number);

// ---- Team buttons -----------------------------------------------------------------------------

// A team rebound or team turnover for `side` ("us" | "opp"); `kind` "oreb", "dreb", "tov";
// `tovKind` "24s", "8s", "5s", "own_basket" for turnovers.
ConsoleReply teamStat(MatchState& state, const EventContext& ctx, std::string_view side,
                      std::string_view kind, std::optional<std::string> tovKind = std::nullopt);
ConsoleReply openTeamTovPicker(MatchState& state, std::string_view side);

// A technical foul on the coach or bench of `side`: it gives one free throw and the ball to the
// other side, and counts neither as a team foul nor toward the bonus.
ConsoleReply openCoachFoulModal(MatchState& state, const EventContext& ctx, std::string_view side);
struct CoachFoulShooter {
  std::optional<int> playerId;  // none: the opponent's team shot ("Tir d'équipe")
};
// `shooter` none records the foul without its free throw.
ConsoleReply confirmCoachFoul(MatchState& state, const EventContext& ctx,
                              std::optional<CoachFoulShooter> shooter);

// A basket scored by `side` ("us" | "opp") in its own basket: two points for the other side,
// credited to one of its players on court or to the team.
ConsoleReply openOwnBasket(MatchState& state, const EventContext& ctx, std::string_view side);
ConsoleReply ownBasketCredit(MatchState& state, const EventContext& ctx,
                             std::optional<int> playerId);
enum class OwnBasketSituation { kRebound, kTheirBall };
// "Sur un rebond": a team offensive rebound for the side credited; "Ils avaient le ballon": a
// team turnover of kind "own_basket" for the side that scored against itself.
ConsoleReply ownBasketFinish(MatchState& state, const EventContext& ctx,
                             std::optional<OwnBasketSituation> situation);

// ---- Fouls ------------------------------------------------------------------------------------

// The contexts of a foul type: personal fouls say where the shot was, unsportsmanlike and
// disqualifying fouls say which team had the ball; other types have none.
std::vector<std::string> foulContexts(std::string_view type);
// Free throws a foul gives, with the fouling side's bonus count before it.
int foulFreeThrows(std::string_view type, std::string_view context, int bonusFoulsBefore);

// Opens the foul view for `side` ("ZOLT" | "OPP"). For us the fouler is `playerId`, else the
// selected player, when on court; otherwise the view asks among our players on court.
ConsoleReply openFoulModal(MatchState& state, std::string_view side,
                           std::optional<int> playerId = std::nullopt);
void selectFoulType(MatchState& state, std::string_view type);
void selectFoulContext(MatchState& state, std::string_view context);
void toggleFoulNoVictim(MatchState& state);
void selectFoulingPlayer(MatchState& state, int playerId);
// The fouled player, or the free-throw shooter when no fouled player is asked.
void selectFTShooter(MatchState& state, int playerId);

struct FoulPreview {
  int freeThrows = 0;
  std::string text;       // "2 LF pour {team}", "5e faute d'équipe ce QT → 2 LF"…; "" when none
  std::string countLine;  // "→ 2 lancer(s) franc(s)" when there are free throws
  std::string key;        // the text's translation key, with `params` {team, n}
  Json params = Json::object();
};
FoulPreview foulPreview(const MatchState& state, const EventContext& ctx);

// Who the foul view asks for, among the fouled side's players on court.
struct FoulQuestion {
  enum class Kind { kNone, kFouled, kShooter };
  Kind kind = Kind::kNone;
  bool opponent = false;  // the player asked is an opponent
  std::string label;      // "Joueur fauté (tire les LF)", "Joueur qui subit la faute"…
  std::string labelKey;   // its translation key
  std::vector<int> candidates;
};
FoulQuestion foulQuestion(const MatchState& state);

// Records the foul of the view, then follows it up: the and-one basket to place, the free
// throws, or nothing. Refuses (view left open, nothing recorded) without a type, a personal foul
// without context, an and-one on us without the fouled player, and, with film opponents, our
// foul giving free throws without the opponent fouled.
ConsoleReply confirmFoul(MatchState& state, const EventContext& ctx);
void cancelFoul(MatchState& state);

// ---- Free throws ------------------------------------------------------------------------------

// Starts `count` free throws for `shooterId` of `side` ("us" | "opp" | "opp-team", where the
// shooter is ignored). `context` is the foul's: after a shooting foul the pass that led to it may
// count as an assist.
ConsoleReply openFTSequence(MatchState& state, int shooterId, int count, std::string_view side,
                            std::string_view context);
// Records the next throw. After the last one, asks who made the pass that drew the shooting foul
// when a throw was made and the shooter has a team-mate on court.
ConsoleReply recordFT(MatchState& state, const EventContext& ctx, bool made);
// Closing the view abandons the throws not taken.
void closeFTSequence(MatchState& state);
// Credits the assist of the first made free throw after a shooting foul; none (or the shooter)
// closes the question.
ConsoleReply confirmFTAssist(MatchState& state, const EventContext& ctx,
                             std::optional<int> assisterId);

}  // namespace troka::match
