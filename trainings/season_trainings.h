#pragma once
// Which training sessions make a season, for the season browser of the trainings: the current
// season's are the team's sessions of that season; a closed season's are those its archive kept,
// or, for an archive that kept none, the team's sessions recorded in that season. Older
// off-season sessions ("summer-program") never count.
//
// Pure reads: the pointers point into `teamTrainings` or into the archive cache the model reads.

#include <string_view>
#include <vector>

#include "base/json.h"
#include "stats/season_model.h"

namespace troka::trainings {

std::vector<const Json*> browseSeasonTrainings(const stats::SeasonModel& seasons, std::string_view selection,
                                               const Json& teamTrainings);

}  // namespace troka::trainings
