#pragma once
// Before a match: the squad (at most 12 of the roster) and its five starters, the opponent's
// jersey numbers with their five starters, and the start that turns the setup into the initial
// MatchState. Pure: the setup view keeps these values and draws them; the caller reads the roster,
// the options and the clock, and saves the started match.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

inline constexpr int kMaxSquad = 12;
inline constexpr int kStarterCount = 5;
inline constexpr int kOppNameMaxLength = 28;
inline constexpr const char* kSquadFull = "L'effectif est complet (12 joueurs max) !";
inline constexpr const char* kStartOverOngoing =
    "Une saisie est déjà en cours et n'a pas été clôturée. Démarrer un nouveau match la retirera "
    "de l'accueil. Reprends-la plutôt depuis « Match en direct » ou la bibliothèque vidéo.\n\n"
    "Démarrer quand même ?";

struct SquadSetup {
  std::vector<int> matchSquad;        // in the order players were added
  std::vector<int> selectedStarters;  // always a subset of the squad
};

enum class SquadTap {
  kAddedToSquad,  // now "REMPLAÇANT"
  kMadeStarter,   // now "TITULAIRE"
  kRemoved,
  kSquadFull,     // kSquadFull is shown, nothing changed
};

// A tap on a roster player cycles: out → squad → starter → out. A squad player becomes a starter
// only while there are fewer than five; otherwise he leaves the squad. A full squad takes nobody.
SquadTap togglePlayerSetup(SquadSetup& setup, int playerId);

// Five starters and a squad of five to twelve.
bool canStartMatch(const SquadSetup& setup);

// "Réutiliser le dernier effectif": from the player lines of the latest match record, the ones
// still in the roster that ended on court or on the bench; squad = court then bench (at most 12),
// starters = the first five on court.
SquadSetup reuseLastSquad(const Json& lastMatchRecord, const std::vector<int>& rosterIds);

// The opponent number grid: 0 not playing, 1 on the sheet, 2 starter.
struct OppNumberGrid {
  std::map<int, int> states;  // numbers 1 to 15 from the start
  OppNumberGrid();
};

// Cycles 0 → 1 → 2 → 0; with five starters already, 1 goes back to 0.
void toggleOppNumber(OppNumberGrid& grid, int number);
// A number typed next to "+ Ajouter": a whole number from 0 to 99 turns a number at 0 into 1 or
// adds it at 1. Anything else is ignored (false).
bool addCustomOppNumber(OppNumberGrid& grid, std::string_view text);

// White space runs made one space, trimmed, cut to 28 characters.
std::string cleanOppName(std::string_view text);

// The opponent roster of the selected numbers, by number: the existing entry of that number kept
// with its other fields, `_starter` from the grid, the setup name when there is one, else a name
// from the opponent's name book (number as text → name).
std::vector<OppRosterEntry> getSelectedOppNumbers(
    const OppNumberGrid& grid, const std::vector<OppRosterEntry>& existing,
    const std::map<std::string, std::string>& setupNames,
    const std::map<std::string, std::string>& book);

// Whether starting needs kStartOverOngoing confirmed: an ongoing-match record not yet ended.
bool startNeedsConfirmation(const Json& ongoingRecord);

struct StartInput {
  Json teamRoster = Json::array();  // the team's player records
  SquadSetup setup;
  std::string opponentField;        // as typed
  std::string previousOpponentName = "VISITEUR";
  std::string matchType, matchLocation;
  std::vector<OppRosterEntry> oppRoster;  // getSelectedOppNumbers()
  MatchOpts opts;                         // freshly loaded
  std::int64_t nowMs = 0;
  bool film = false;
  std::string pendingVideoKey;  // film: the video waiting to be scored, if any
};

struct StartedMatch {
  MatchState state;
  std::string videoKey;  // "current" live
  std::string draftKey;  // "live-<ms in base 36>" live, the video key in film
};

// `startMatch`: the squad copied from the roster (photo left out) with starters on court and
// empty stat lines, the score, fouls and timeouts at zero, period 1 with a full clock, starters in
// ascending order as the court order, the opponent upper-cased (an empty field keeps the previous
// name). The first lineup stint and defence segment are opened by the clock and lineup keeper.
StartedMatch startMatch(const StartInput& input);

// Lower-case base 36 of a non-negative number.
std::string base36(std::int64_t value);

}  // namespace troka::match
