#pragma once
// The calendar view ("calendar-view"): the team's matches (played and planned) and trainings as an
// agenda, a week or a month, the next event, and the dialogs around them — an event's details,
// adding a training or a match on a day, the season plan of trainings, sending a convocation,
// answering one (players, their own), starting a planned match and exporting the calendar file.
//
// The planned matches and the sessions are the core's `upcomingMatches` and `trainingsData`,
// mirrored from the "calendar" and "trainings" documents: every change is made on them, stored on
// this device, then written whole to the cloud (queued while offline). The events are computed
// again on each drawing. The view (agenda, week, month) is remembered under "troka_cal_view".

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "calendar/calendar_events.h"
#include "calendar/convocation_store.h"
#include "calendar/federation_sync.h"

namespace troka {

class Core;
class Html;
struct PageEvent;

class CalendarPage {
 public:
  static constexpr const char* kViewId = "calendar-view";

  explicit CalendarPage(Core& core);

  void render(Html& h) const;
  // The matches view's list of planned matches ("matches-view"): those to come first, the older
  // ones after them, dimmed, until someone deletes them.
  void renderMatchesList(Html& h) const;

 private:
  struct AddDialog {
    std::string date;  // "YYYY-MM-DD"
    std::string startTime, endTime, gym;
    bool match = false;  // the second step: the match's fields
    std::string opponent, time, location = "Domicile", type = "Championnat";
    std::string error;
  };
  struct EventRef {
    std::string kind, id;
  };
  struct ConvocationDialog {
    std::string matchId, error;
  };
  struct SeasonPlanDialog {
    std::string error;
  };

  bool staff() const;
  std::vector<calendar::Event> events() const;
  std::vector<calendar::Player> rosterPlayers() const;
  const calendar::Convocation* convocationOf(const calendar::Event& event) const;
  const calendar::Convocation* convocationOfPlanned(const std::string& id) const;

  void enter();
  void switchTo(const std::string& view);
  void addTraining(const PageEvent& e);
  void addMatch(const PageEvent& e);
  void askDelete();
  void deletePlanned(const std::string& id);
  void sendConvocation(const PageEvent& e);
  void answerConvocation(const std::string& id, bool present);
  void startPlanned(const std::string& id);
  void runSeasonPlan(const PageEvent& e);
  void exportIcs();
  void saveCalendar(const std::string& okText, const std::string& offlineText, const std::string& failedText);

  void renderToolbar(Html& h) const;
  void renderNext(Html& h, const std::vector<calendar::Event>& all) const;
  void renderAgenda(Html& h, const std::vector<calendar::Event>& all) const;
  void renderWeek(Html& h, const std::vector<calendar::Event>& all) const;
  void renderMonth(Html& h, const std::vector<calendar::Event>& all) const;
  void renderCard(Html& h, const calendar::Event& event) const;
  void renderAnswerButtons(Html& h, const calendar::Convocation& c) const;
  void renderDaySheet(Html& h, const std::vector<calendar::Event>& all) const;
  void renderEventDialog(Html& h, const std::vector<calendar::Event>& all) const;
  void renderAddDialog(Html& h) const;
  void renderConvocationDialog(Html& h) const;
  void renderSeasonPlanDialog(Html& h) const;
  void gymField(Html& h, const std::string& field, const std::string& value) const;
  std::string relativeLabel(days::Day day) const;
  std::string longDay(days::Day day) const;
  std::string monthTitle(days::Day day) const;

  Core& core_;
  ConvocationStore convocations_;
  FederationSync federation_;
  std::string view_;
  int offset_ = 0;
  calendar::Filters filters_;
  std::optional<std::string> daySheet_;  // "YYYY-MM-DD"
  std::optional<AddDialog> add_;
  std::optional<EventRef> event_;
  std::optional<ConvocationDialog> convocation_;
  std::optional<SeasonPlanDialog> seasonPlan_;
};

}  // namespace troka
