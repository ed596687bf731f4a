#pragma once
// The trainings view ("trainings-view"): the session of the day, the season's past sessions by
// month with their presence, the season attendance report; the create dialog, the roll call and
// the session plan editor. Staff change things; players see their sessions, presence and plans.
//
// The sessions are the core's `trainingsData`, mirrored from the "trainings" document. Every change
// goes to the local copy first, then the document is written whole (it reaches the other devices
// through the cloud, and waits in this device's queue while offline). The roll call and the plan
// are edited on drafts, applied to the newest copy of the session when saved.
// Other subsystems open a session's roll call or plan with switchView("trainings-view",
// {"rollcall": id}) or {"plan": id, "mode": "edit" | "read"}.
//
// The view browses one season at a time, the current one at first: a closed season shows the
// sessions its archive kept, with that season's roster. Those sessions are no longer the team's
// list: their roll call and plan can be read, not changed.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "trainings/session_plan.h"
#include "trainings/training_rules.h"

namespace troka {

class Core;
class GymList;
class Html;
struct PageEvent;
struct ViewEntry;

class TrainingsPage {
 public:
  static constexpr const char* kViewId = "trainings-view";

  TrainingsPage(Core& core, GymList& gyms);

  void render(Html& h, const ViewEntry& entry) const;

 private:
  struct CreateDialog {
    std::string date, startTime, endTime, gym, error;
  };
  struct RollCall {
    std::string id;
    std::map<int, trainings::Status> statuses;
    bool editable = false;
  };
  struct PlanEditor {
    std::string id;
    trainings::Plan plan;
    bool editable = false;
  };
  struct Player {
    int number = 0;
    std::string name;
  };

  void enter(const ViewEntry& entry);
  void browseSeason(const std::string& selection);
  void loadArchivesOnce();
  bool staff() const;
  bool browsingCurrent() const;
  // The browsed season's session with that id, else the team's; `teamHeld` tells whether it is in
  // the team's list (and so may change).
  const Json* findSession(const std::string& id, bool* teamHeld = nullptr) const;
  std::vector<Player> roster() const;
  std::vector<int> rosterNumbers() const;
  std::vector<const Json*> seasonSessions() const;
  void save(const std::string& okText, const std::string& offlineText, const std::string& failedText);

  void createTraining(const PageEvent& e);
  void openRollCall(const std::string& id);
  void saveRollCall();
  void askDelete(const std::string& id);
  void openPlan(const std::string& id, const std::string& mode);
  void planAction(const std::string& action, const PageEvent& e);
  void savePlan();
  std::string newBlockId();

  void renderToday(Html& h, const std::vector<const Json*>& past, const std::vector<const Json*>& future) const;
  void renderMonths(Html& h, const std::vector<const Json*>& past) const;
  void renderReport(Html& h, const std::vector<const Json*>& past) const;
  void renderChart(Html& h, const std::vector<const Json*>& past) const;
  void renderCreateDialog(Html& h) const;
  void renderRollCall(Html& h) const;
  void renderPlan(Html& h) const;
  std::string title(const Json& training) const;

  Core& core_;
  GymList& gyms_;
  std::optional<CreateDialog> create_;
  std::optional<RollCall> rollCall_;
  std::optional<PlanEditor> plan_;
  int blockSerial_ = 0;
  std::string season_ = "current";  // the browsed season: "current" or an archive key
  std::string archivesTriedFor_;    // the team whose archives were asked for
};

}  // namespace troka
