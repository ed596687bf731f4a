/*
 * Writes the season dropdown as a select element from the season model's options for `selection`,
 * labelling each through the core's translations; nothing is written when there is no option.
 */
#include "stats/season_selector_view.h"

#include "base/html.h"
#include "core/core.h"

namespace troka {
namespace {

std::string tr(const Core& core, const stats::LabelText& label) {
  return core._tkT(std::string(label.key), std::string(label.fr));
}

}  // namespace

void renderSeasonSelector(Html& h, const Core& core, const stats::SeasonModel& seasons, std::string_view selection,
                          const std::string& id, const std::string& action) {
  const auto options = seasons.browseSeasonOptions(selection);
  if (options.empty()) return;
  h.open("select", {{"id", id}, {"class", "troka-input"}, {"data-action", action},
                    {"aria-label", tr(core, stats::kArchivedSeasonOption)}});
  for (const stats::SeasonOption& o : options) {
    // The value "current" gets the current-season label; every other value is an archive and reads
    // as the archived label followed by its season name.
    const std::string label = o.value == "current" ? tr(core, stats::kCurrentSeasonOption)
                                                   : tr(core, stats::kArchivedSeasonOption) + " " + o.seasonName;
    h.open("option", {{"value", o.value}, Attr::when("selected", o.selected)}).text(label).close("option");
  }
  h.close("select");
}

}  // namespace troka
