/*
 * Picks the training sessions shown for a season in the season browser. A closed season uses its
 * archive's sessions when the archive kept some; otherwise, and for the current season, it filters
 * the team's sessions by their recorded season. Summer-program sessions are skipped in every case,
 * and the returned pointers alias `teamTrainings` or the archive owned by `seasons`.
 */
#include "trainings/season_trainings.h"

#include "core/club/season.h"
#include "trainings/training_rules.h"

namespace troka::trainings {

std::vector<const Json*> browseSeasonTrainings(const stats::SeasonModel& seasons, std::string_view selection,
                                               const Json& teamTrainings) {
  const bool current = stats::SeasonModel::isCurrentBrowseSeason(selection);
  const Json& archived = seasons.browseSeasonArchivedTrainings(selection);
  // An archive whose session list is empty counts as no archive, so the team's sessions are
  // filtered instead.
  const bool fromArchive = !archived.empty();
  const std::string name = seasons.browseSeasonName(selection);
  // Without a known current season every session of the team is the current season's.
  const bool everySession = current && name.empty();
  std::vector<const Json*> out;
  const Json& source = fromArchive ? archived : teamTrainings;
  if (!source.is_array()) return out;
  for (const Json& t : source) {
    if (!t.is_object() || isSummerProgram(t)) continue;
    if (!fromArchive && !everySession) {
      const std::string season = seasonOfTraining(t);
      // The current season matches only its name. A closed season matches either its resolved name
      // or the selection text itself, so an archive key naming a season elsewhere still finds the
      // sessions recorded under that season's name.
      if (season != name && (current || season != selection)) continue;
    }
    out.push_back(&t);
  }
  return out;
}

}  // namespace troka::trainings
