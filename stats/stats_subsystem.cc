/*
 * Registers the season page as the renderer of "stats-view". The subsystem owning the page is
 * handed to the core, and the renderer captures `this`.
 */
#include "stats/stats_subsystem.h"

#include <memory>

#include "core/core.h"
#include "core/nav/navigation.h"
#include "stats/season_page.h"

namespace troka {
namespace {

struct StatsSubsystem {
  explicit StatsSubsystem(Core& core) : season(core) {
    core.nav().setViewRenderer("stats-view", [this](Html& h, const ViewEntry& entry) { season.render(h, entry); });
  }
  SeasonPage season;
};

}  // namespace

void installStats(Core& core) { core.adopt(std::make_unique<StatsSubsystem>(core)); }

}  // namespace troka
