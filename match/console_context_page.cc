// The possession arrow, the defence selectors and the declared systems of the console.

#include "core/core.h"
#include "core/page_protocol.h"
#include "match/console_page.h"
#include "match/defence.h"
#include "match/live_match.h"
#include "match/possession.h"
#include "match/systems.h"

namespace troka {
namespace {

using match::ConsoleReply;
using match::EventContext;
using match::MatchState;

// Keeps only the two sides the match functions take; any other argument, a missing one included,
// becomes empty, and every handler below that reads a side then ignores the event.
std::string sideArg(const PageEvent& e) {
  const std::string side = e.arg("side");
  return side == "us" || side == "opp" ? side : "";
}

// Exact, case-sensitive membership, used to accept only names that a menu could have shown.
bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Both the systems bar and the match-system handler call this, so a declared name of ours must be
// one the bar listed.
std::vector<std::string> ConsolePage::ourSystems(const MatchState& s) const {
  // The playbook's plays come with the playbook; until then the typology's and custom systems.
  return match::proposedSystems(s.opts, {});
}

void ConsolePage::wireGameContext() {
  // A tap records a jump ball through record(); the long press instead calls fixArrow through
  // live_.run with false.
  on("match-arrow", [this](const PageEvent& e) {
    const std::string side = sideArg(e);
    if (!side.empty())
      record([&](MatchState& s, const EventContext& ctx) { return match::jumpBall(s, ctx, side); });
  });
  on("match-arrow-fix", [this](const PageEvent& e) {
    const std::string side = sideArg(e);
    if (!side.empty())
      live_.run([&](MatchState& s, const EventContext& ctx) { return match::fixArrow(s, ctx, side); }, false);
  });
  // Unlike a system name, the defence key is not checked here against kDefenceSchemes before
  // setDefense gets it.
  on("match-defense", [this](const PageEvent& e) {
    const std::string side = sideArg(e), key = e.arg("key");
    if (!side.empty())
      record([&](MatchState& s, const EventContext&) { return match::setDefense(s, side, key); });
  });
  on("match-system", [this](const PageEvent& e) {
    const std::string side = sideArg(e), name = e.arg("name");
    // The check reads this state: our proposed systems for "us", or the opponent systems stored
    // under its opponentName for "opp".
    const MatchState& s = *live_.state();
    // Only a name the menu offered (or none, to clear).
    if (side.empty() || (!name.empty() && !listed(side == "us" ? ourSystems(s) : oppSystems_.load(s.opponentName), name)))
      return;
    live_.run([&](MatchState& m, const EventContext&) { return match::declareSystem(m, side, name); }, false);
  });
  // The opponent list lives outside the match, keyed by opponent name: it is loaded, handed to
  // addOppSystem, and saved back only when that returns true; otherwise the default reply, with
  // changed false, leaves nothing to save.
  on("match-opp-system-add", [this](const PageEvent&) {
    live_.run([&](MatchState& s, const EventContext&) {
      std::vector<std::string> names = oppSystems_.load(s.opponentName);
      ConsoleReply reply;
      if (!match::addOppSystem(s, names)) return reply;
      oppSystems_.save(s.opponentName, names);
      reply.changed = true;
      return reply;
    }, false);
  });
  // renderSystemRename reads *renamingSystem_, so the dialog opens only for a name found in the
  // stored list.
  on("match-opp-system-rename-open", [this](const PageEvent& e) {
    const std::string name = e.arg("name");
    if (listed(oppSystems_.load(live_.state()->opponentName), name)) renamingSystem_ = name;
  });
  on("match-opp-system-rename-close", [this](const PageEvent&) { renamingSystem_.reset(); });
  // A submit with no dialog open is ignored. The name is cut to 200 characters, and the dialog is
  // closed before the rename runs, so a refused rename closes it too.
  on("match-opp-system-rename", [this](const PageEvent& e) {
    if (!renamingSystem_) return;
    const std::string from = *renamingSystem_, to = e.arg("name").substr(0, 200);
    renamingSystem_.reset();
    live_.run([&](MatchState& s, const EventContext&) {
      std::vector<std::string> names = oppSystems_.load(s.opponentName);
      ConsoleReply reply;
      if (!match::renameOppSystem(s, names, from, to)) return reply;
      oppSystems_.save(s.opponentName, names);
      reply.changed = true;
      return reply;
    }, false);
    // Redraws the whole console after the dialog closes and the list may have changed.
    invalidateWholeConsole();
  });
}

}  // namespace troka
