#pragma once
// The season selector of every view that browses seasons: absent without archived seasons, else
// "Saison en cours" then each archive, newest first, the browsed one selected. Choosing sends
// `action` with the option's value ("current" or an archive key).

#include <string>
#include <string_view>

#include "stats/season_model.h"

namespace troka {

class Core;
class Html;

void renderSeasonSelector(Html& h, const Core& core, const stats::SeasonModel& seasons, std::string_view selection,
                          const std::string& id, const std::string& action);

}  // namespace troka
