/*
 * Runs the pure session rules on records shaped like the stored documents: duration arithmetic,
 * the create dialog's checks, saving a roll call, presence under both counting rules, the season
 * report's excusing, and keeping the list newest first with lookup by id. Records come from the
 * helper below or are written inline when a test needs distinct ids or timestamps.
 */
#include "trainings/training_rules.h"

#include <gtest/gtest.h>

namespace troka::trainings {
namespace {

// Every record built here has id 1; start and end default to empty strings, so a test that passes
// no times reaches the fallbacks.
Json session(const char* date, Json attendance, const char* start = "", const char* end = "") {
  return {{"id", 1}, {"date", date}, {"startTime", start}, {"endTime", end}, {"attendance", attendance}};
}

// 22:30 to 00:30 has an end not after its start, so a day is added: 1440 + 30 − 1350 = 120. Equal
// times add a whole day, giving 1440. An unreadable start with no plan gives 90.
TEST(TrainingRulesTest, SessionDuration) {
  const struct {
    Json training;
    int minutes;
  } kCases[] = {
      {{{"startTime", "22:30"}, {"endTime", "00:30"}}, 120},  // past midnight
      {{{"startTime", "18:00"}, {"endTime", "18:00"}}, 1440},
      {{{"startTime", "19:00"}, {"endTime", "20:45"}}, 105},
      {{{"startTime", "19:00"}, {"plan", {{"duration", 75}}}}, 75},
      {{{"startTime", "Heure à définir"}, {"endTime", "20:00"}}, 90},
      {Json::object(), 90},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.training.dump());
    EXPECT_EQ(sessionDuration(c.training), c.minutes);
  }
}

// 2025-02-30 is not a real day, so it reads as no date; a missing end time skips the order check.
TEST(TrainingRulesTest, NewSessionChecks) {
  EXPECT_EQ(checkNewSession("", "19:00", "21:00"), NewSessionProblem::kNoDate);
  EXPECT_EQ(checkNewSession("2025-02-30", "", ""), NewSessionProblem::kNoDate);
  EXPECT_EQ(checkNewSession("2025-10-07", "19:00", "18:00"), NewSessionProblem::kEndNotAfterStart);
  EXPECT_EQ(checkNewSession("2025-10-07", "19:00", ""), NewSessionProblem::kNone);
}

TEST(TrainingRulesTest, SavingTheRollCallRecordsUnlistedPlayersPresent) {
  Json t = session("07/10/2025", {{"4", "Absent"}});

  saveRollCall(t, {4, 7, 9});

  // 4 keeps his "Absent"; only 7 and 9, who had no entry, are written as "Présent".
  EXPECT_EQ(t["attendance"], Json({{"4", "Absent"}, {"7", "Présent"}, {"9", "Présent"}}));
  EXPECT_EQ(t["hasRollCall"], true);
  EXPECT_EQ(statusOfPlayer(session("x", Json::object()), 5), Status::kPresent);
}

TEST(TrainingRulesTest, PresenceCountsOnlyTheRosterAndTheRuleDecidesMissingEntries) {
  // 12 left the team: his entry must not lift the figure.
  const Json t = session("07/10/2025", {{"4", "Présent"}, {"7", "Retard"}, {"9", "Blessé"}, {"12", "Présent"}});
  const std::vector<int> roster = {4, 7, 9, 10};

  // Entries rule: 4, 7 and 9 have entries, so counted is 3; present is 4 (Présent) plus 7
  // (Retard), so 2; 9 is injured. 12 is outside the roster and ignored.
  const Presence entries = sessionPresence(t, roster, {});
  const Presence squad = sessionPresence(t, roster, {.missingCountsPresent = true});

  EXPECT_EQ(entries.present, 2);
  EXPECT_EQ(entries.counted, 3);
  EXPECT_EQ(entries.injured, 1);
  EXPECT_EQ(squad.present, 3);  // 10 has no entry: present for the squad state
  EXPECT_EQ(squad.counted, 4);
  // present 2 over the roster size 4 gives 50, even though only 3 had entries.
  EXPECT_EQ(monthPresence({&t}, roster), 50);  // 2 of 4 players
  EXPECT_EQ(monthPresence({}, roster), std::nullopt);
}

TEST(TrainingRulesTest, SeasonReportExcusesInjuryAndUnavailableDays) {
  const Json s1 = session("01/10/2025", {{"4", "Présent"}, {"7", "Absent"}});
  const Json s2 = session("02/10/2025", {{"4", "Retard"}, {"7", "Absent"}});
  const Json s3 = session("03/10/2025", {{"4", "Absent"}});
  const Json s4 = session("04/10/2025", {{"4", "Blessé"}, {"7", "Présent"}});
  const Json s5 = session("05/10/2025", {{"4", "Absent"}, {"7", "Absent"}});
  // 7 was suspended on the 5th.
  const auto unavailable = [](int player, days::Day day) {
    return player == 7 && day == days::Day(std::chrono::year(2025), std::chrono::October, std::chrono::day(5));
  };

  // Player 4: present, late, absent, injured (excused), absent, so counted 4 and rate 2/4 = 50.
  // Player 7: absent, absent, no entry on the 3rd (skipped), present, unavailable on the 5th
  // (excused), so counted 3 and rate round(100/3) = 33. 4 comes first on rate.
  const auto lines = seasonAttendance({&s1, &s2, &s3, &s4, &s5}, {4, 7, 9}, unavailable);

  ASSERT_EQ(lines.size(), 2u);  // 9 has no entry anywhere
  EXPECT_EQ(lines[0].player, 4);
  EXPECT_EQ(lines[0].present + lines[0].late, 2);
  EXPECT_EQ(lines[0].counted(), 4);
  EXPECT_EQ(lines[0].excused, 1);
  EXPECT_EQ(lines[0].rate(), 50);
  EXPECT_EQ(lines[1].player, 7);
  EXPECT_EQ(lines[1].counted(), 3);
  EXPECT_EQ(lines[1].excused, 1);
  EXPECT_EQ(lines[1].rate(), 33);
}

TEST(TrainingRulesTest, ListsStaySortedNewestFirstAndFindById) {
  Json sessions = Json::array({{{"id", 2}, {"timestamp", 200}}, {{"id", 1}, {"timestamp", 100}}});

  addTraining(sessions, {{"id", 3}, {"timestamp", 150}});

  // Timestamps 200, 150, 100 after the sort put id 3 in the middle.
  EXPECT_EQ(sessions[1]["id"], 3);
  // The stored id is a number; lookup compares it as text.
  ASSERT_NE(findTraining(sessions, "3"), nullptr);
  EXPECT_TRUE(removeTraining(sessions, "3"));
  EXPECT_FALSE(removeTraining(sessions, "3"));
  // A time after the date does not stop the month from being read.
  EXPECT_EQ(monthKey(session("15/03/2026 18:00", Json::object())), "2026-03");
  EXPECT_EQ(monthKey(session("bientôt", Json::object())), "");
}

}  // namespace
}  // namespace troka::trainings
