/*
 * Builds the demonstration seed a cloud service takes: every built-in club flagged as a demo
 * becomes a JSON record. demoSettings bundles those records with the shared account, a season
 * chosen from today's wall-clock date and the prepared demonstration matches.
 */
#include "app/demo_cloud.h"

#include <chrono>

#include "core/club/builtin_clubs.h"
#include "core/club/season.h"
#include "match/demo_season.h"

namespace troka::app {

std::vector<Json> demoClubRecords() {
  std::vector<Json> records;
  for (const auto& [id, club] : TROKA_CLUBS()) {
    if (club.isDemo) records.push_back(clubConfigToJson(club));
  }
  return records;
}

cloud::DemoSettings demoSettings(const std::string& email, const std::string& password) {
  cloud::DemoSettings demo{email, password, demoClubRecords()};
  // The demonstration team has played part of the season under way.
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // The season follows the date at the moment the host starts, so starts on different dates may
  // seed different seasons.
  demo.season = defaultSeason(calendarDate(nowMs));
  demo.seasonMatches = match::demoSeasonMatches;
  return demo;
}

}  // namespace troka::app
