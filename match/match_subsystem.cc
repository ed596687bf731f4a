/*
 * Builds the match subsystem once per core. All pages share one LiveMatch, and the setup page also
 * receives the opponent name book. View renderers are registered that draw each page, or a stack
 * of pages, for its navigation view. installMatch passes ownership to the core, then exposes the
 * live match as both MatchStatus and LiveMatch and the setup page as MatchSetupEntry.
 */
#include "match/match_subsystem.h"

#include <memory>

#include "core/core.h"
#include "core/nav/navigation.h"
#include "match/console_page.h"
#include "match/details_page.h"
#include "match/drafts_page.h"
#include "match/live_match.h"
#include "match/opp_name_book_store.h"
#include "match/options_page.h"
#include "match/setup_page.h"
#include "match/summary_page.h"
#include "match/tutorial_page.h"

namespace troka {
namespace {

struct MatchSubsystem {
  // Members are built in declaration order, and live and names are declared before the pages, so
  // they exist before the pages take them by reference. Every renderer lambda captures this, so
  // the subsystem must outlive the navigation's calls to them.
  explicit MatchSubsystem(Core& core)
      : live(core),
        names(core),
        setup(core, live, names),
        console(core, live),
        options(core, live),
        tutorial(core, live),
        drafts(core, live),
        summary(core, live),
        details(core) {
    core.nav().setViewRenderer("drafts-view", [this](Html& h, const ViewEntry&) { drafts.render(h); });
    core.nav().setViewRenderer("summary-view", [this](Html& h, const ViewEntry&) { summary.render(h); });
    core.nav().setViewRenderer("match-details-view", [this](Html& h, const ViewEntry&) { details.render(h); });
    // The summary page opens a match by handing the id to the details page and returning its
    // result.
    summary.openMatch = [this](const std::string& id) { return details.open(id); };
    // The options view opens over the setup and over the console; the tour's panel sits under
    // the console.
    core.nav().setViewRenderer("setup-view", [this](Html& h, const ViewEntry&) {
      setup.render(h);
      options.render(h);
    });
    core.nav().setViewRenderer("game-view", [this](Html& h, const ViewEntry&) {
      console.render(h);
      tutorial.render(h);
      options.render(h);
    });
  }

  LiveMatch live;
  OppNameBookStore names;
  SetupPage setup;
  ConsolePage console;
  OptionsPage options;
  TutorialPage tutorial;
  DraftsPage drafts;
  SummaryPage summary;
  DetailsPage details;
};

}  // namespace

void installMatch(Core& core) {
  // The reference returned by adopt is what the provided interfaces point to, so they share the
  // one subsystem the core keeps.
  MatchSubsystem& match = core.adopt(std::make_unique<MatchSubsystem>(core));
  core.provide<MatchStatus>(match.live);
  core.provide<LiveMatch>(match.live);
  core.provide<MatchSetupEntry>(match.setup);
}

}  // namespace troka
