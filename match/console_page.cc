/*
 * Wires every control of the match console to the live match and keeps the console's own screen
 * state: the open tab, the pop-up court, the clock dialogs, the substitution choices and the
 * team-turnover side. Each action goes through on(), which drops it unless a staff member acts on
 * a running match, then redraws the console regions and tells followers on the bus. Recording
 * steps go through record(), which runs them as an undo step, while steps that only open or fill a
 * view go through openView(); both keep the reply in dialog_ when it asks for a next step. Keys
 * reach key(), and Escape walks the open dialogs from the innermost out.
 */
#include "match/console_page.h"

#include <algorithm>

#include "core/core.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "match/clock.h"
#include "match/court_view.h"
#include "match/live_match.h"

namespace troka {
namespace {

using match::ConsoleReply;
using match::EventContext;
using match::MatchState;

// Accepts only one to three decimal digits, so values run from 0 to 999 and cannot overflow; "42"
// gives 4 * 10 + 2 = 42, while "", "-1", "4a" and "1234" all give nullopt.
std::optional<int> idArg(const PageEvent& e, const char* name = "id") {
  const std::string text = e.arg(name);
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A percentage of the drawing, from the page's tap; nullopt when it is not a number within it.
std::optional<double> percentArg(const PageEvent& e, const char* name) {
  // find is only called on an object, so an array or scalar argument is rejected instead of
  // searched. A numeric string such as "50" is refused, and NaN fails the range test because every
  // comparison with it is false.
  const auto it = e.args.is_object() ? e.args.find(name) : e.args.end();
  if (!e.args.is_object() || it == e.args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!(v >= 0 && v <= 100)) return std::nullopt;
  return v;
}

// Returns 0 for anything outside 1 to 3; callers test the result in an if, so 0 records nothing.
int pointsArg(const PageEvent& e) {
  const auto n = idArg(e, "n");
  return n && *n >= 1 && *n <= 3 ? *n : 0;
}

// An exact match against a fixed list; a missing argument arrives as an empty string and matches
// none.
bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (value == a) return true;
  return false;
}

}  // namespace

ConsolePage::ConsolePage(Core& core, LiveMatch& live) : core_(core), live_(live), oppSystems_(core) {
  core_.nav().setViewRenderer("game-view", [this](Html& h, const ViewEntry&) { render(h); });
  core_.nav().onPrepare("game-view", [this](const ViewEntry& entry) {
    // Any route mode other than stats or analyse falls back to the action tab.
    tab_ = entry.route.mode == "stats" ? "stats" : entry.route.mode == "analyse" ? "analyse" : "action";
    tovPickerSide_.reset();
    live_.drawClockNow();  // the page's count starts from the console as it is drawn now
  });

  // ---- selection and shots ----
  on("match-select", [this](const PageEvent& e) {
    const auto id = idArg(e);
    MatchState* s = live_.state();
    if (!id || !s) return;
    // A second tap on the selected player drops the selection, but while a shot waits the tap goes
    // through selectPlayer instead.
    if (s->selectedPlayerId == *id && !s->flow.shot) {
      match::deselectPlayer(*s);
      return;
    }
    openView([&](MatchState& st, const EventContext&) { return match::selectPlayer(st, *id); });
  });
  on("match-deselect", [this](const PageEvent&) {
    courtPopup_ = false;
    if (MatchState* s = live_.state()) match::deselectPlayer(*s);
  });
  on("match-court-tap", [this](const PageEvent& e) {
    const auto x = percentArg(e, "x"), y = percentArg(e, "y");
    if (!x || !y) return;
    // Closing the pop-up here only drops the request; the court can still be open while something
    // waits for a position on it.
    courtPopup_ = false;  // the shot is placed: the result is asked next
    record([&](MatchState& s, const EventContext& ctx) { return match::handleCourtClick(s, ctx, *x, *y); });
  });
  on("match-shot-result", [this](const PageEvent& e) {
    // Anything other than "true", a missing argument included, counts as a miss.
    const bool made = e.arg("made") == "true";
    record([&](MatchState& s, const EventContext& ctx) { return match::confirmShotChoice(s, ctx, made); });
  });
  on("match-shot-cancel", [this](const PageEvent&) {
    if (MatchState* s = live_.state()) match::cancelShot(*s);
  });
  on("match-assist", [this](const PageEvent& e) {
    const auto id = idArg(e);
    // A missing or malformed id reaches confirmScoreWithAssist as nullopt, the same value Escape
    // sends to close the assist dialog.
    record([&](MatchState& s, const EventContext& ctx) { return match::confirmScoreWithAssist(s, ctx, id); });
  });

  // ---- a player's actions ----
  on("match-stat", [this](const PageEvent& e) {
    const std::string type = e.arg("type");
    if (!oneOf(type, {"OREB", "DREB", "STL", "BLK", "TOV", "PF"})) return;
    record([&](MatchState& s, const EventContext& ctx) { return match::addStat(s, ctx, type); });
  });
  on("match-quick", [this](const PageEvent& e) {
    const std::string type = e.arg("type");
    const auto id = idArg(e);
    if (!id || !oneOf(type, {"OREB", "DREB", "STL", "BLK", "TOV", "PF"})) return;
    record([&](MatchState& s, const EventContext& ctx) { return match::quickStat(s, ctx, type, *id); });
  });

  // ---- team entry and the opponent grid ----
  on("match-us-score", [this](const PageEvent& e) {
    if (int n = pointsArg(e)) record([&](MatchState& s, const EventContext& ctx) { return match::usLiveScore(s, ctx, n); });
  });
  on("match-us-miss", [this](const PageEvent& e) {
    if (int n = pointsArg(e)) record([&](MatchState& s, const EventContext& ctx) { return match::usLiveMiss(s, ctx, n); });
  });
  on("match-us-stat", [this](const PageEvent& e) {
    const std::string kind = e.arg("kind");
    if (!oneOf(kind, {"oreb", "dreb", "stl", "blk", "tov"})) return;
    record([&](MatchState& s, const EventContext& ctx) { return match::usLiveStat(s, ctx, kind); });
  });
  on("match-opp-score", [this](const PageEvent& e) {
    if (int n = pointsArg(e)) record([&](MatchState& s, const EventContext& ctx) { return match::oppLiveScore(s, ctx, n); });
  });
  on("match-opp-miss", [this](const PageEvent& e) {
    if (int n = pointsArg(e)) record([&](MatchState& s, const EventContext& ctx) { return match::oppLiveMiss(s, ctx, n); });
  });
  on("match-opp-stat", [this](const PageEvent& e) {
    const std::string kind = e.arg("kind");
    if (!oneOf(kind, {"oreb", "dreb", "stl", "blk", "tov"})) return;
    record([&](MatchState& s, const EventContext& ctx) { return match::oppLiveStat(s, ctx, kind); });
  });
  on("match-opp-foul", [this](const PageEvent&) {
    // An opponent foul only opens the foul view, so it adds no undo step.
    openView([&](MatchState& s, const EventContext&) { return match::addOppFoul(s); });
  });
  on("match-placement-skip", [this](const PageEvent&) {
    if (MatchState* s = live_.state()) s->flow.placement.reset();
  });
  // The pop-up court: opened for the selected player's shot; closing it skips a shot's placement.
  on("match-court-open", [this](const PageEvent&) {
    // on() calls handlers only with a running match, so s is not null here.
    const MatchState* s = live_.state();
    if (!s->selectedPlayerId) core_.showToast(core_._tkT("alert.pickPlayerFirst", match::kPickPlayerFirst), "warning");
    else courtPopup_ = true;
  });
  on("match-court-close", [this](const PageEvent&) {
    // Dropping the pending placement and the chosen opponent also lets courtOpen turn false; a
    // basket already recorded stays.
    courtPopup_ = false;
    if (MatchState* s = live_.state()) {
      s->flow.placement.reset();
      s->flow.selectedOppId.reset();
    }
  });

  // ---- team buttons ----
  on("match-team-stat", [this](const PageEvent& e) {
    const std::string side = e.arg("side"), kind = e.arg("kind");
    if (!oneOf(side, {"us", "opp"}) || !oneOf(kind, {"oreb", "dreb"})) return;
    record([&](MatchState& s, const EventContext& ctx) { return match::teamStat(s, ctx, side, kind); });
  });
  on("match-team-tov-open", [this](const PageEvent& e) {
    const std::string side = e.arg("side");
    // Only the side is kept; the turnover itself waits for its kind.
    if (oneOf(side, {"us", "opp"}) && live_.state()) tovPickerSide_ = side;
  });
  on("match-team-tov-close", [this](const PageEvent&) { tovPickerSide_.reset(); });
  on("match-team-tov", [this](const PageEvent& e) {
    const std::string kind = e.arg("kind");
    // The side is read and the picker closed before recording, so the picker is shut whatever the
    // reply.
    if (!tovPickerSide_ || !oneOf(kind, {"24s", "8s", "5s"})) return;
    const std::string side = *tovPickerSide_;
    tovPickerSide_.reset();
    record([&](MatchState& s, const EventContext& ctx) { return match::teamStat(s, ctx, side, "tov", kind); });
  });
  on("match-coach-foul-open", [this](const PageEvent& e) {
    const std::string side = e.arg("side");
    if (!oneOf(side, {"us", "opp"})) return;
    openView([&](MatchState& s, const EventContext& ctx) { return match::openCoachFoulModal(s, ctx, side); });
  });
  on("match-coach-foul", [this](const PageEvent& e) {
    const std::string who = e.arg("who");
    std::optional<match::CoachFoulShooter> shooter;
    // "player" carries the id, possibly nullopt; "team" gives an empty shooter; any other value
    // leaves shooter unset.
    if (who == "player") shooter = match::CoachFoulShooter{idArg(e)};
    else if (who == "team") shooter = match::CoachFoulShooter{};
    record([&](MatchState& s, const EventContext& ctx) { return match::confirmCoachFoul(s, ctx, shooter); });
  });
  on("match-coach-foul-close", [this](const PageEvent&) {
    if (MatchState* s = live_.state()) s->flow.coachFoulSide.reset();
  });
  on("match-own-basket-open", [this](const PageEvent& e) {
    const std::string side = e.arg("side");
    if (!oneOf(side, {"us", "opp"})) return;
    openView([&](MatchState& s, const EventContext& ctx) { return match::openOwnBasket(s, ctx, side); });
  });
  on("match-own-basket-credit", [this](const PageEvent& e) {
    const auto id = idArg(e);
    record([&](MatchState& s, const EventContext& ctx) { return match::ownBasketCredit(s, ctx, id); });
  });
  on("match-own-basket-finish", [this](const PageEvent& e) {
    const std::string how = e.arg("situation");
    std::optional<match::OwnBasketSituation> situation;
    // An unknown situation stays nullopt and is passed on as such.
    if (how == "rebound") situation = match::OwnBasketSituation::kRebound;
    if (how == "ball") situation = match::OwnBasketSituation::kTheirBall;
    record([&](MatchState& s, const EventContext& ctx) { return match::ownBasketFinish(s, ctx, situation); });
  });
  on("match-own-basket-close", [this](const PageEvent&) {
    if (MatchState* s = live_.state()) s->flow.ownBasket.reset();
  });

  // ---- fouls and free throws ----
  on("match-foul-open", [this](const PageEvent& e) {
    // Any side other than "OPP" is treated as "ZOLT".
    const std::string side = e.arg("side") == "OPP" ? "OPP" : "ZOLT";
    const auto id = idArg(e);
    openView([&](MatchState& s, const EventContext&) { return match::openFoulModal(s, side, id); });
  });
  on("match-foul-type", [this](const PageEvent& e) {
    const std::string type = e.arg("type");
    MatchState* s = live_.state();
    if (s && oneOf(type, {"personnelle", "offensive", "technique", "antisportive", "disqualifiante"}))
      match::selectFoulType(*s, type);
  });
  on("match-foul-context", [this](const PageEvent& e) {
    const std::string context = e.arg("context");
    MatchState* s = live_.state();
    if (!s || !s->flow.foul) return;
    // A context is taken only when it is listed for the pending foul's type.
    for (const std::string& allowed : match::foulContexts(s->flow.foul->type))
      if (allowed == context) match::selectFoulContext(*s, context);
  });
  on("match-foul-novictim", [this](const PageEvent&) {
    if (MatchState* s = live_.state()) match::toggleFoulNoVictim(*s);
  });
  on("match-foul-fouler", [this](const PageEvent& e) {
    MatchState* s = live_.state();
    if (const auto id = idArg(e); s && id) match::selectFoulingPlayer(*s, *id);
  });
  on("match-foul-fouled", [this](const PageEvent& e) {
    MatchState* s = live_.state();
    if (const auto id = idArg(e); s && id) match::selectFTShooter(*s, *id);
  });
  on("match-foul-confirm", [this](const PageEvent&) {
    record([&](MatchState& s, const EventContext& ctx) { return match::confirmFoul(s, ctx); });
  });
  on("match-foul-cancel", [this](const PageEvent&) {
    if (MatchState* s = live_.state()) match::cancelFoul(*s);
  });
  on("match-ft", [this](const PageEvent& e) {
    const bool made = e.arg("made") == "true";
    record([&](MatchState& s, const EventContext& ctx) { return match::recordFT(s, ctx, made); });
  });
  on("match-ft-close", [this](const PageEvent&) {
    if (MatchState* s = live_.state()) match::closeFTSequence(*s);
  });
  on("match-ft-assist", [this](const PageEvent& e) {
    const auto id = idArg(e);
    record([&](MatchState& s, const EventContext& ctx) { return match::confirmFTAssist(s, ctx, id); });
  });

  // ---- clock, periods, timeouts, substitutions ----
  on("match-clock-toggle", [this](const PageEvent&) { toggleClock(); });
  on("match-regulator-open", [this](const PageEvent&) {
    // The clock is stopped first so the value typed in is not overtaken by running time.
    live_.stopClock();
    regulator_ = true;
  });
  on("match-regulator-close", [this](const PageEvent&) { regulator_ = false; });
  on("match-regulator-set", [this](const PageEvent& e) {
    const auto minutes = idArg(e, "minutes"), seconds = idArg(e, "seconds");
    const match::MatchOpts& opts = live_.state()->opts;
    // Both fields must parse as 0 to 999; regulatorSeconds then decides the range, and nullopt
    // brings the warning with the maximum minutes.
    const auto total = minutes && seconds ? match::regulatorSeconds(opts, *minutes, *seconds) : std::nullopt;
    if (!total) {
      core_.showToast(core_._tkT("match.regulatorRange", "Entre 0:00 et {max}:59.",
                                 {{"max", std::to_string(match::regulatorMaxMinutes(opts))}}),
                      "warning");
      return;
    }
    // The time is written and saved directly, outside record, so setting it adds no undo step.
    live_.state()->timeInSeconds = *total;
    live_.save();
    regulator_ = false;
  });
  on("match-period-open", [this](const PageEvent&) { periodPicker_ = true; });
  on("match-period-close", [this](const PageEvent&) { periodPicker_ = false; });
  on("match-period", [this](const PageEvent& e) {
    const auto q = idArg(e, "q"), ot = idArg(e, "ot");
    if (!q && !ot) return;
    periodPicker_ = false;
    // ot wins over q: ot=2 gives Period{1, true} with 2 passed on, while q=3 alone gives Period{3,
    // false} with 1.
    const match::Period period = ot ? match::Period{1, true} : match::Period{*q, false};
    record([&](MatchState& s, const EventContext& ctx) { return match::setQuarter(s, ctx, period, ot.value_or(1)); });
  });
  on("match-timeout", [this](const PageEvent& e) {
    const bool us = e.arg("side") == "us";
    record([&](MatchState& s, const EventContext& ctx) { return match::takeTimeout(s, ctx, us); });
  });
  on("match-subs-open", [this](const PageEvent&) {
    substitutions_ = true;
    subOuts_.clear();
    subIns_.clear();
    // The clock stops for substitutions only when the chronoPause.sub option asks for it.
    if (live_.state()->opts.chronoPause.sub) live_.stopClock();
  });
  on("match-subs-close", [this](const PageEvent&) { substitutions_ = false; });
  on("match-subs-toggle", [this](const PageEvent& e) {
    const auto id = idArg(e);
    const match::MatchPlayer* p = id ? match::findPlayer(*live_.state(), *id) : nullptr;
    if (!p) return;
    // A player on court goes to the outs, one on the bench to the ins; a second tap removes him,
    // and the lists keep tap order.
    std::vector<int>& list = p->onCourt() ? subOuts_ : subIns_;
    if (auto it = std::find(list.begin(), list.end(), *id); it != list.end()) list.erase(it);
    else list.push_back(*id);
  });
  on("match-subs-confirm", [this](const PageEvent&) {
    // An invalid choice keeps the view open with its picks.
    if (!match::substitutionValid(*live_.state(), subOuts_, subIns_)) return;
    const std::vector<int> outs = subOuts_, ins = subIns_;
    substitutions_ = false;
    record([&](MatchState& s, const EventContext& ctx) { return match::confirmSubs(s, ctx, outs, ins); });
  });
  // A bench player dropped on a court card takes his place.
  on("match-sub-drag", [this](const PageEvent& e) {
    const auto in = idArg(e, "in"), out = idArg(e, "out");
    if (!in || !out) return;
    // A drag is a one-for-one substitution recorded without opening the substitution view.
    record([&](MatchState& s, const EventContext& ctx) { return match::confirmSubs(s, ctx, {*out}, {*in}); });
  });

  // ---- tabs, keyboard, screen width ----
  on("match-tab", [this](const PageEvent& e) {
    const std::string tab = e.arg("tab");
    // Picking the tab already shown sets nothing, so tabChanged_ marks only real changes.
    if (oneOf(tab, {"action", "stats", "analyse"}) && tab != tab_) {
      tab_ = tab;
      tabChanged_ = true;
    }
  });
  // The key name is cut to ten characters before being matched.
  on("match-key", [this](const PageEvent& e) { key(e.arg("k").substr(0, 10)); });
  // The clock drawn afresh (the page counts the seconds between): the scoreboard, and each
  // card's time played with it.
  live_.onClockDrawn([this] {
    // Off the console nothing is redrawn; on it only the scoreboard and the on-court cards' status
    // follow the clock.
    if (core_.nav().currentView() != "game-view") return;
    core_.invalidate("match-score");
    if (const MatchState* s = live_.state())
      for (int id : match::onCourtIds(*s)) core_.invalidate("card-status-" + std::to_string(id));
  });
  core_.onAction("match-viewport", [this](const PageEvent& e) {
    const auto width = e.args.is_object() ? e.args.value("width", Json()) : Json();
    // The width must be a number above 0 and below 100000; NaN fails this test too.
    if (!width.is_number() || !(width.get<double>() > 0 && width.get<double>() < 100000)) return;
    const bool wasWide = live_.viewportWidth() >= 768;
    live_.setViewportWidth(static_cast<int>(width.get<double>()));
    // Crossing 768 px changes the console's layout: the court pops up or comes back in place.
    if (wasWide != (live_.viewportWidth() >= 768) && live_.state()) {
      tabChanged_ = true;
      // This action is registered straight on core_, not through on(), so it has no staff check
      // and redraws itself.
      invalidateConsole();
    }
  });
  wirePlayByPlay();
  wireGameContext();
  wireFilmCards();
  wireEnd();
}

// Console actions belong to the staff scoring a running match; each redraws the console alone.
void ConsolePage::on(const std::string& action, std::function<void(const PageEvent&)> handler) {
  core_.onAction(action, [this, action, handler = std::move(handler)](const PageEvent& e) {
    // Non-staff users and a missing match get no handling, no redraw and no bus message.
    if (!trokaIsStaff(core_) || !live_.state()) return;
    handler(e);
    invalidateConsole();
    // Followers (the console tutorial) learn which control was used.
    core_.bus().emit("match:console-action", {{"action", action}, {"args", e.args}});
  });
}

void ConsolePage::invalidateConsole() {
  // Regions are marked only while the console is the current view.
  if (core_.nav().currentView() != "game-view") return;
  live_.drawClockNow();  // what changed is drawn with the clock as it is now
  for (const char* id : {"match-systems", "match-score", "match-tabs", "match-history", "match-pbp", "match-cards", "action-panel", "match-court", "match-dialog", "opp-cards"})
    core_.invalidate(id);
  if (const match::MatchState* s = live_.state())
    for (int id : match::onCourtIds(*s)) {
      core_.invalidate("court-card-" + std::to_string(id));
      core_.invalidate("card-status-" + std::to_string(id));
    }
  // A new shot lands in the last layer of marks; a new layer comes with the court redrawn.
  if (const match::MatchState* s = live_.state()) {
    // No layers means no marks to redraw; with 3 layers only court-marks-2 is redrawn.
    if (const std::size_t layers = match::markLayerCount(*s))
      core_.invalidate("court-marks-" + std::to_string(layers - 1));
  }
  // The other tabs are drawn from the whole match; the action tab's frame never changes.
  if (tab_ != "action" || tabChanged_) core_.invalidate("match-main");
  tabChanged_ = false;
}

void ConsolePage::openView(const std::function<ConsoleReply(MatchState&, const EventContext&)>& op) {
  ConsoleReply reply = live_.run(op, false);
  // A failed reply, or one asking no next step, leaves the previous dialog_ in place.
  if (reply.ok() && reply.next != match::Next::kNone) dialog_ = reply;
}

void ConsolePage::record(const std::function<ConsoleReply(MatchState&, const EventContext&)>& op) {
  // run with its default second argument, unlike openView, which passes false.
  ConsoleReply reply = live_.run(op);
  if (reply.ok() && reply.next != match::Next::kNone) dialog_ = reply;
  // Only shot-placement and and-one replies with text bring a short info toast, shown for 2200 ms.
  if (reply.ok() && !reply.text.empty() &&
      (reply.next == match::Next::kPlaceShot || reply.next == match::Next::kAndOneShot)) {
    core_.showToast(live_.translated(reply.text), "info", 2200);
  }
}

void ConsolePage::toggleClock() {
  if (live_.clockRunning()) live_.stopClock();
  else live_.startClock();
}

// The keys of the match view. While a dialog is open only Escape acts.
void ConsolePage::key(const std::string& k) {
  MatchState* s = live_.state();
  if (!s) return;
  const auto& f = s->flow;
  // Clock dialogs and the turnover picker count as dialogs too; Escape is handled before this
  // test, so it acts with or without one.
  const bool dialog = f.shot || f.assist || f.foul || f.freeThrows || f.ftAssist || f.ownBasket ||
                      f.coachFoulSide || tovPickerSide_ || clockDialogOpen();
  if (k == "Escape") {
    escape();
    return;
  }
  // Every other key is ignored while a dialog is open or on the stats and analyse tabs.
  if (dialog || tab_ != "action") return;
  if (k == " ") return toggleClock();
  if (k == "r") {
    substitutions_ = true;
    subOuts_.clear();
    subIns_.clear();
    if (s->opts.chronoPause.sub) live_.stopClock();
    return;
  }
  if (k == "q") {
    periodPicker_ = true;
    return;
  }
  // Keys 1 to 5 pick the nth player in onCourtIds order: "4" with three on court gives n = 3, past
  // the end, and does nothing. This path uses record, unlike the select tap.
  if (k.size() == 1 && k[0] >= '1' && k[0] <= '5') {
    const std::vector<int> court = match::onCourtIds(*s);
    const std::size_t n = static_cast<std::size_t>(k[0] - '1');
    if (n < court.size()) record([&](MatchState& st, const EventContext&) { return match::selectPlayer(st, court[n]); });
    return;
  }
  if (k == "z" || k == "y") {
    k == "z" ? undo() : redo();
    return;
  }
  if (k == "f") {
    // F opens the foul view for the opponent with no fouler chosen yet.
    openView([&](MatchState& st, const EventContext&) { return match::openFoulModal(st, "OPP"); });
    return;
  }
  static const std::map<std::string, std::string> kPlayerKeys = {
      {"o", "OREB"}, {"d", "DREB"}, {"i", "STL"}, {"b", "BLK"}, {"p", "TOV"}, {"x", "PF"}};
  // With a player selected, S opens the pop-up court in the pop-up layouts and otherwise scrolls
  // the page to the court already in place.
  if (k == "s") {
    if (!s->selectedPlayerId) core_.showToast(core_._tkT("alert.pickPlayerFirst", match::kPickPlayerFirst), "warning");
    else if (popupCourt(*s)) courtPopup_ = true;
    else core_.command("hook", {{"name", "scrollIntoView"}, {"selector", "#court-svg"}});
    return;
  }
  const auto it = kPlayerKeys.find(k);
  if (it == kPlayerKeys.end()) return;
  if (!s->selectedPlayerId) {
    core_.showToast(core_._tkT("alert.pickPlayerFirst", match::kPickPlayerFirst), "warning");
    return;
  }
  const std::string type = it->second;
  record([&](MatchState& st, const EventContext& ctx) { return match::addStat(st, ctx, type); });
}

// Escape closes the innermost dialog; with none, it deselects.
void ConsolePage::escape() {
  // key() returns before calling this when there is no match, so s is not null.
  MatchState* s = live_.state();
  auto& f = s->flow;
  // Clock dialogs close first, all three together.
  if (regulator_ || periodPicker_ || substitutions_) {
    regulator_ = periodPicker_ = substitutions_ = false;
  } else if (courtPopup_ && !f.shot) {
    courtPopup_ = false;
  } else if (f.assist) {
    // Escape on the assist dialog records the basket without an assist, which is an undo step.
    record([&](MatchState& st, const EventContext& ctx) { return match::confirmScoreWithAssist(st, ctx, std::nullopt); });
  } else if (f.foul) {
    match::cancelFoul(*s);
  } else if (f.freeThrows) {
    match::closeFTSequence(*s);
  } else if (f.ftAssist) {
    record([&](MatchState& st, const EventContext& ctx) { return match::confirmFTAssist(st, ctx, std::nullopt); });
  } else if (f.shot) {
    match::cancelShot(*s);
  } else if (tovPickerSide_) {
    tovPickerSide_.reset();
  } else if (f.coachFoulSide) {
    f.coachFoulSide.reset();
  } else if (f.ownBasket) {
    f.ownBasket.reset();
  } else if (f.placement) {
    f.placement.reset();
  } else {
    // With nothing open, Escape clears the selection.
    match::deselectPlayer(*s);
  }
}

}  // namespace troka
