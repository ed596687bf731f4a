#include "match/match_subsystem.h"

#include <memory>

#include "core/core.h"
#include "match/console_page.h"
#include "match/live_match.h"
#include "match/opp_name_book_store.h"
#include "match/setup_page.h"

namespace troka {
namespace {

struct MatchSubsystem {
  explicit MatchSubsystem(Core& core)
      : live(core), names(core), setup(core, live, names), console(core, live) {}

  LiveMatch live;
  OppNameBookStore names;
  SetupPage setup;
  ConsolePage console;
};

}  // namespace

void installMatch(Core& core) {
  MatchSubsystem& match = core.adopt(std::make_unique<MatchSubsystem>(core));
  core.provide<MatchStatus>(match.live);
  core.provide<LiveMatch>(match.live);
}

}  // namespace troka
