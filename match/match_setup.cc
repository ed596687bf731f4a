/*
 * Prepares a match before tip-off: choosing our squad and starters, marking opponent numbers,
 * cleaning opponent names, and building the opening MatchState. togglePlayerSetup cycles a player
 * through squad, starter and removed; canStartMatch checks the counts; reuseLastSquad rebuilds a
 * setup from an earlier record's stats lines. OppNumberGrid keeps one state per shirt number: 0
 * unselected, 1 selected, 2 starter. getSelectedOppNumbers turns the grid into roster entries,
 * which reach startMatch through StartInput together with the squad.
 */
#include "match/match_setup.h"

#include <algorithm>
#include <cctype>

#include "match/console.h"
#include "match/match_json.h"

namespace troka::match {
namespace {

bool contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void erase(std::vector<int>& ids, int id) {
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

std::string trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// Upper case for ASCII and the accented Latin letters opponent names use (é → É, œ → Œ).
std::string upperCase(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (c == 0xC3 && i + 1 < text.size()) {
      const unsigned char next = text[i + 1];
      // U+00E0..U+00FE lower case letters map 0x20 down, except ÷ (U+00F7).
      out += static_cast<char>(c);
      out += static_cast<char>(next >= 0xA0 && next <= 0xBE && next != 0xB7 ? next - 0x20 : next);
      // The continuation byte is consumed together with its lead byte so it is never upper-cased
      // on its own.
      ++i;
    } else if (c == 0xC5 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x93) {
      out += "\xC5\x92";
      ++i;
    } else {
      out += static_cast<char>(std::toupper(c));
    }
  }
  return out;
}

// Counts the numbers marked as starters (state 2).
size_t countStarters(const OppNumberGrid& grid) {
  return std::count_if(grid.states.begin(), grid.states.end(),
                       [](const auto& entry) { return entry.second == 2; });
}

}  // namespace

SquadTap togglePlayerSetup(SquadSetup& setup, int playerId) {
  // Tapping a starter removes the player from the squad altogether rather than sending them to the
  // bench.
  if (contains(setup.selectedStarters, playerId)) {
    erase(setup.selectedStarters, playerId);
    erase(setup.matchSquad, playerId);
    return SquadTap::kRemoved;
  }
  if (contains(setup.matchSquad, playerId)) {
    // A squad member becomes a starter while fewer than kStarterCount are chosen; once the
    // starters are full, the tap removes them from the squad instead.
    if (static_cast<int>(setup.selectedStarters.size()) < kStarterCount) {
      setup.selectedStarters.push_back(playerId);
      return SquadTap::kMadeStarter;
    }
    erase(setup.matchSquad, playerId);
    return SquadTap::kRemoved;
  }
  // A full squad leaves the setup unchanged.
  if (static_cast<int>(setup.matchSquad.size()) >= kMaxSquad) return SquadTap::kSquadFull;
  setup.matchSquad.push_back(playerId);
  return SquadTap::kAddedToSquad;
}

bool canStartMatch(const SquadSetup& setup) {
  const int squad = static_cast<int>(setup.matchSquad.size());
  // Needs exactly kStarterCount starters and a squad size within [kStarterCount, kMaxSquad].
  return static_cast<int>(setup.selectedStarters.size()) == kStarterCount &&
         squad >= kStarterCount && squad <= kMaxSquad;
}

SquadSetup reuseLastSquad(const Json& lastMatchRecord, const std::vector<int>& rosterIds) {
  SquadSetup setup;
  // A malformed record gives an empty setup.
  if (!lastMatchRecord.is_object() || !lastMatchRecord.contains("stats") ||
      !lastMatchRecord["stats"].is_array()) {
    return setup;
  }
  std::vector<int> court, bench;
  for (const Json& line : lastMatchRecord["stats"]) {
    if (!line.is_object()) continue;
    const auto id = line.contains("id") ? storedInt(line["id"]) : std::nullopt;
    // Lines without an integer id, or for players no longer on the roster, are skipped; statuses
    // other than court or bench are ignored.
    if (!id || !contains(rosterIds, *id)) continue;
    const std::string status = line.value("status", "");
    if (status == "court") court.push_back(*id);
    if (status == "bench") bench.push_back(*id);
  }
  // Court players are added before bench players, without duplicates, until kMaxSquad is reached,
  // so the bench is cut first when the squad overflows.
  for (const std::vector<int>* list : {&court, &bench}) {
    for (int id : *list) {
      if (!contains(setup.matchSquad, id) && static_cast<int>(setup.matchSquad.size()) < kMaxSquad) {
        setup.matchSquad.push_back(id);
      }
    }
  }
  // Starters come only from court players who made the squad, capped at kStarterCount.
  for (int id : court) {
    if (static_cast<int>(setup.selectedStarters.size()) < kStarterCount &&
        !contains(setup.selectedStarters, id) && contains(setup.matchSquad, id)) {
      setup.selectedStarters.push_back(id);
    }
  }
  return setup;
}

OppNumberGrid::OppNumberGrid() {
  // Numbers 1 to 15 are always offered, starting unselected.
  for (int n = 1; n <= 15; ++n) states[n] = 0;
}

void toggleOppNumber(OppNumberGrid& grid, int number) {
  auto it = grid.states.find(number);
  // Numbers not in the grid are ignored.
  if (it == grid.states.end()) return;
  int& state = it->second;
  if (state == 0) {
    state = 1;
  } else if (state == 1) {
    // The cycle is 0 → 1 → 2 → 0, but a selected number goes straight back to 0 when the starters
    // are already full.
    state = countStarters(grid) < kStarterCount ? 2 : 0;
  } else {
    state = 0;
  }
}

bool addCustomOppNumber(OppNumberGrid& grid, std::string_view text) {
  const std::string value = trim(text);
  // After trimming, only one or two digits are accepted, so custom numbers run from 0 to 99.
  if (value.empty() || value.size() > 2) return false;
  if (!std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(c); })) {
    return false;
  }
  const int number = std::stoi(value);
  auto it = grid.states.find(number);
  // A new number enters as selected, and an unselected one is raised to selected. A selected or
  // starter number is left alone, and the result is still true.
  if (it == grid.states.end()) {
    grid.states[number] = 1;
  } else if (it->second == 0) {
    it->second = 1;
  }
  return true;
}

std::string cleanOppName(std::string_view text) {
  std::string collapsed;
  bool space = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    // A space is written only before a later non-space character, so leading and trailing
    // whitespace vanish and every inner run becomes one space.
    if (space && !collapsed.empty()) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  // Cut at 28 characters, not bytes.
  size_t count = 0, i = 0;
  while (i < collapsed.size()) {
    // Only bytes that are not UTF-8 continuation bytes start a character. The cut falls before the
    // first byte of the character past kOppNameMaxLength, so no multi-byte character is split.
    if ((static_cast<unsigned char>(collapsed[i]) & 0xC0) != 0x80) {
      if (count == static_cast<size_t>(kOppNameMaxLength)) break;
      ++count;
    }
    ++i;
  }
  // Trimming again removes a space left at the end by the cut.
  return trim(collapsed.substr(0, i));
}

std::vector<OppRosterEntry> getSelectedOppNumbers(
    const OppNumberGrid& grid, const std::vector<OppRosterEntry>& existing,
    const std::map<std::string, std::string>& setupNames,
    const std::map<std::string, std::string>& book) {
  std::vector<OppRosterEntry> entries;
  for (const auto& [number, state] : grid.states) {  // the map keeps numbers in order
    if (state == 0) continue;
    OppRosterEntry entry;
    for (const OppRosterEntry& e : existing) {
      // An existing entry with the same number is the base, so other fields it holds carry over;
      // if several match, the last one wins.
      if (e.id == number) entry = e;
    }
    entry.id = number;
    entry.starter = state == 2;
    const std::string key = std::to_string(number);
    if (auto name = setupNames.find(key); name != setupNames.end()) {
      const std::string clean = cleanOppName(name->second);
      // A setup name that cleans to empty is ignored. A valid one replaces the existing name,
      // while the book only fills a name that is still empty.
      if (!clean.empty()) entry.name = clean;
    }
    if (entry.name.empty()) {
      if (auto name = book.find(key); name != book.end()) entry.name = cleanOppName(name->second);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool startNeedsConfirmation(const Json& ongoingRecord) {
  if (!ongoingRecord.is_object()) return false;
  auto ended = ongoingRecord.find("endedAt");
  // A non-object means nothing is ongoing. An object needs confirmation when "endedAt" is absent
  // or null.
  return ended == ongoingRecord.end() || ended->is_null();
}

std::string base36(std::int64_t value) {
  // Values of 0 or less give "0". Otherwise digits are prepended most significant first: 71 = 1·36
  // + 35 gives "1z".
  if (value <= 0) return "0";
  std::string out;
  while (value > 0) {
    out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
    value /= 36;
  }
  return out;
}

StartedMatch startMatch(const StartInput& input) {
  StartedMatch started;
  MatchState& state = started.state;
  if (input.film) {
    started.videoKey =
        input.pendingVideoKey.empty() ? "m" + base36(input.nowMs) : input.pendingVideoKey;
    started.draftKey = started.videoKey;
    state.mode = "film";
    state.extra["_videoKey"] = started.videoKey;
  } else {
    started.videoKey = "current";
    started.draftKey = "live-" + base36(input.nowMs);
  }
  state.draftKey = started.draftKey;

  const std::string opponent = trim(input.opponentField);
  // A blank opponent field falls back to the previous opponent's name as it was stored; a typed
  // name is upper-cased.
  state.opponentName = opponent.empty() ? input.previousOpponentName : upperCase(opponent);
  state.matchType = input.matchType;
  state.matchLocation = input.matchLocation;
  state.oppRoster = input.oppRoster;
  for (const OppRosterEntry& e : state.oppRoster) {
    // Opponent starters follow the order of the roster entries.
    if (e.starter) state.filmState.oppStarters.push_back(e.id);
  }
  // The film console records the opponents one by one: each number gets its line.
  if (state.filmMode()) syncOppPlayers(state);

  state.matchSquad = input.setup.matchSquad;
  state.selectedStarters = input.setup.selectedStarters;
  if (input.teamRoster.is_array()) {
    for (const Json& record : input.teamRoster) {
      const auto id = record.is_object() && record.contains("id") ? storedInt(record["id"])
                                                                  : std::nullopt;
      // Roster records are taken in the team roster's order and only for squad members; records
      // without an integer id are skipped.
      if (!id || !contains(state.matchSquad, *id)) continue;
      Json copy = record;
      // Photo, stats and status are dropped before parsing; status and stats are then set fresh.
      copy.erase("photo");
      copy.erase("stats");
      copy.erase("status");
      MatchPlayer player = matchPlayerFromJson(copy);
      player.id = *id;
      player.status = contains(state.selectedStarters, *id) ? "court" : "bench";
      player.stats = StatLine{};
      state.roster.push_back(std::move(player));
    }
  }

  state.opts = input.opts;
  state.currentQuarter = Period{1, false};
  state.otCount = 1;
  // The match opens in period 1 with a full period on the clock.
  state.timeInSeconds = periodSeconds(state.opts);
  state.courtOrder = state.selectedStarters;
  // The court order is the starters sorted by id, not the order in which they were tapped.
  std::sort(state.courtOrder.begin(), state.courtOrder.end());
  return started;
}

}  // namespace troka::match
