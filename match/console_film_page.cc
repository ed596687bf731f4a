// The film console's opponent cards: each opponent's shot, quick statistics and foul, and the
// swaps between the opponent's court and bench (no record, no undo step).

#include "core/core.h"
#include "match/clock.h"
#include "match/console_page.h"
#include "match/live_match.h"

namespace troka {
namespace {

// Accepts only an integer "id" in an object of arguments, from 0 to 99 inclusive. For example, 7
// gives 7, while 100, -1, "7" or a missing id give nullopt, and every handler then ignores the
// event.
std::optional<int> oppId(const PageEvent& e) {
  const Json id = e.args.is_object() ? e.args.value("id", Json()) : Json();
  if (!id.is_number_integer()) return std::nullopt;
  const auto v = id.get<long long>();
  if (v < 0 || v > 99) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

void ConsolePage::wireFilmCards() {
  using match::ConsoleReply;
  using match::EventContext;
  using match::MatchState;
  on("match-opp-card-shot", [this](const PageEvent& e) {
    const auto id = oppId(e);
    if (!id) return;
    // A shot only opens a view through selectOppForShot; nothing is recorded yet.
    openView([&](MatchState& s, const EventContext&) { return match::selectOppForShot(s, *id); });
  });
  on("match-opp-card-stat", [this](const PageEvent& e) {
    const auto id = oppId(e);
    const std::string type = e.arg("type");
    // Only the five stat types shown on the cards are accepted; any other type ignores the event.
    if (!id || !(type == "OREB" || type == "DREB" || type == "STL" || type == "BLK" || type == "TOV")) return;
    record([&](MatchState& s, const EventContext& ctx) { return match::oppQuickStat(s, ctx, *id, type); });
  });
  on("match-opp-card-foul", [this](const PageEvent& e) {
    const auto id = oppId(e);
    if (!id) return;
    openView([&](MatchState& s, const EventContext&) { return match::oppFoulFromCard(s, *id); });
  });
  // A bench chip: straight in while fewer than five are on court, else who goes out is asked.
  on("match-opp-bench", [this](const PageEvent& e) {
    const auto id = oppId(e);
    MatchState* s = live_.state();
    if (!id || !match::findOppPlayer(*s, *id)) return;
    // With fewer than five on court, the player enters directly and any pending swap is dropped.
    // Otherwise the swap is kept pending with true, meaning this player goes in and a court card
    // picks who goes out.
    if (match::oppOnCourtIds(*s).size() < 5) {
      oppSwap_.reset();
      live_.run([&](MatchState& st, const EventContext&) { return match::oppEnters(st, *id); }, false);
    } else {
      oppSwap_ = std::pair{*id, true};
    }
  });
  on("match-opp-swap-start", [this](const PageEvent& e) {
    const auto id = oppId(e);
    const MatchState* s = live_.state();
    if (!id || !match::findOppPlayer(*s, *id)) return;
    // When every opponent is on court the bench is empty, so there is no one to swap in and only a
    // warning is shown.
    if (match::oppOnCourtIds(*s).size() == s->oppPlayers.size()) {
      core_.showToast(core_._tkT("alert.oppBenchEmpty", "Banc adverse vide."), "warning");
      return;
    }
    // false marks a swap started from the court: this player goes out and a bench chip picks who
    // comes in.
    oppSwap_ = std::pair{*id, false};
  });
  on("match-opp-swap-pick", [this](const PageEvent& e) {
    const auto id = oppId(e);
    if (!id || !oppSwap_) return;
    // Decoding the pending pair: with goesIn true the picked id goes out, so {12, true} and a pick
    // of 5 give out 5, in 12. With false the roles reverse.
    const auto [chosen, goesIn] = *oppSwap_;
    // The pending swap is cleared before running, so a second pick without a new start is ignored.
    oppSwap_.reset();
    const int out = goesIn ? *id : chosen, in = goesIn ? chosen : *id;
    live_.run([&](MatchState& st, const EventContext&) { return match::swapOppPlayers(st, out, in); }, false);
  });
  on("match-opp-swap-cancel", [this](const PageEvent&) { oppSwap_.reset(); });
}

}  // namespace troka
