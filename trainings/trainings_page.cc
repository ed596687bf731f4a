/*
 * Drives the trainings view: the constructor binds each page action to a handler, and the handlers
 * work on three drafts held by the page (the create dialog, the roll call, the plan editor), at
 * most one of roll call and plan open at once. Saving re-finds the session in the core's
 * trainingsData, applies the draft there, then calls save(), which writes the trainings to the
 * cloud and picks a toast from the outcome. Sessions are looked up first in the browsed season's
 * list, then in the team's; only a team-held session opened by staff gets an editable draft.
 */
#include "trainings/trainings_page.h"

#include <algorithm>

#include "base/strings.h"
#include "core/club/season.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "core/sync/team_sync.h"
#include "roster/roster_query.h"
#include "stats/season_model.h"
#include "trainings/gym_list.h"
#include "trainings/season_trainings.h"
#include "trainings/wall_clock.h"
#include "wire/plain_fields.h"

namespace troka {
namespace {

constexpr std::size_t kMaxText = 200;

// Accepts only one to four digits, so stoi gets at most 9999 and cannot overflow; a sign, a space
// or an empty text give nullopt ("-1" is rejected, "12" gives 12).
std::optional<int> smallInt(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(text);
}

// Cuts before trimming, so surrounding spaces count toward the limit.
std::string bounded(const PageEvent& e, const char* name, std::size_t max = kMaxText) {
  return trim(e.arg(name).substr(0, max));
}

}  // namespace

TrainingsPage::TrainingsPage(Core& core, GymList& gyms) : core_(core), gyms_(gyms) {
  core_.nav().onPrepare(kViewId, [this](const ViewEntry& entry) { enter(entry); });

  onStaffAction(core_, "training-new-open", [this](const PageEvent&) {
    create_ = CreateDialog{};
    // Times and gym as the last session that had a start time.
    for (const Json& t : core_.trainingsData) {
      if (!t.is_object() || t.value("startTime", std::string()).empty()) continue;
      create_->startTime = t.value("startTime", std::string());
      create_->endTime = t.value("endTime", std::string());
      create_->gym = t.value("gym", std::string());
      break;
    }
  });
  core_.onAction("training-new-cancel", [this](const PageEvent&) { create_.reset(); });
  onStaffAction(core_, "training-create", [this](const PageEvent& e) { createTraining(e); });

  // An empty selection returns to the current season in browseSeason.
  core_.onAction("training-season", [this](const PageEvent& e) { browseSeason(bounded(e, "value", 80)); });
  // The archives arrive later: the selector then offers them.
  core_.bus().on("troka:archives-ready", [this](const Json&) { core_.invalidate(kViewId); });

  core_.onAction("training-rollcall-open", [this](const PageEvent& e) { openRollCall(bounded(e, "id", 32)); });
  core_.onAction("training-rollcall-close", [this](const PageEvent&) { rollCall_.reset(); });
  // Only the draft changes here; nothing is written until the roll call is saved. The event is
  // dropped when no roll call is open, it is read-only, or the player or status word cannot be
  // read.
  onStaffAction(core_, "training-status", [this](const PageEvent& e) {
    const auto player = smallInt(e.arg("player"));
    const auto status = trainings::statusOf(e.arg("status"));
    if (rollCall_ && rollCall_->editable && player && status) rollCall_->statuses[*player] = *status;
  });
  onStaffAction(core_, "training-rollcall-save", [this](const PageEvent&) { saveRollCall(); });
  onStaffAction(core_, "training-delete", [this](const PageEvent& e) { askDelete(bounded(e, "id", 32)); });

  core_.onAction("training-plan-open", [this](const PageEvent& e) {
    openPlan(bounded(e, "id", 32), e.arg("mode"));
  });
  core_.onAction("training-plan-close", [this](const PageEvent&) { plan_.reset(); });
  // The plan actions share one handler that dispatches on the action name.
  for (const char* action : {"training-plan-theme", "training-plan-add", "training-plan-insert",
                             "training-plan-remove", "training-plan-move", "training-plan-block",
                             "training-plan-field", "training-plan-drop"}) {
    onStaffAction(core_, action, [this, action](const PageEvent& e) { planAction(action, e); });
  }
  onStaffAction(core_, "training-plan-save", [this](const PageEvent&) { savePlan(); });
}

bool TrainingsPage::staff() const { return trokaIsStaff(core_); }

bool TrainingsPage::browsingCurrent() const { return stats::SeasonModel::isCurrentBrowseSeason(season_); }

// Runs each time the view is prepared: drafts from an earlier visit are dropped before any
// requested roll call or plan is opened.
void TrainingsPage::enter(const ViewEntry& entry) {
  create_.reset();
  rollCall_.reset();
  plan_.reset();
  core_.sync().loadArchivesOnce();
  const Json& args = entry.args;
  // Another view opening a session means one of the team's list: the current season's.
  if (args.contains("rollcall") || args.contains("plan")) season_ = "current";
  // Only a string id opens a session; any other value is ignored.
  if (args.value("rollcall", Json()).is_string()) openRollCall(args["rollcall"].get<std::string>());
  if (args.value("plan", Json()).is_string())
    openPlan(args["plan"].get<std::string>(), args.value("mode", std::string()));
}

// Drafts are closed because they belong to sessions of the previously browsed season.
void TrainingsPage::browseSeason(const std::string& selection) {
  season_ = selection.empty() ? "current" : selection;
  create_.reset();
  rollCall_.reset();
  plan_.reset();
}

// Current season: the roster query's players (none when the query is absent); a closed season: its
// archived roster entries whose numeric id is in 0..999. Both are sorted by name, so rosterNumbers
// follows name order too.
std::vector<TrainingsPage::Player> TrainingsPage::roster() const {
  std::vector<Player> out;
  if (browsingCurrent()) {
    if (const RosterQuery* q = core_.find<RosterQuery>())
      for (const RosterPlayer& p : q->players()) out.push_back({p.number, p.name});
  } else {
    const Json none = Json::array();
    const stats::SeasonModel seasons(none, core_.cachedArchives, core_.CURRENT_SEASON, none);
    for (const Json& entry : seasons.browseSeasonRoster(season_))
      if (const auto number = numberField(entry, "id"); number && *number >= 0 && *number < 1000)
        out.push_back({static_cast<int>(*number), textField(entry, "name")});
  }
  std::sort(out.begin(), out.end(), [](const Player& a, const Player& b) { return a.name < b.name; });
  return out;
}

std::vector<int> TrainingsPage::rosterNumbers() const {
  std::vector<int> out;
  for (const Player& p : roster()) out.push_back(p.number);
  return out;
}

std::vector<const Json*> TrainingsPage::seasonSessions() const {
  const Json none = Json::array();
  const stats::SeasonModel seasons(none, core_.cachedArchives, core_.CURRENT_SEASON, none);
  return trainings::browseSeasonTrainings(seasons, season_, core_.trainingsData);
}

// The browsed season's list wins. teamHeld is true only when the match is the very object in the
// team's list, so an archived copy with the same id stays read-only; with no match there, it falls
// back to the team's list.
const Json* TrainingsPage::findSession(const std::string& id, bool* teamHeld) const {
  const Json* team = trainings::findTraining(core_.trainingsData, id);
  if (teamHeld) *teamHeld = team != nullptr;
  for (const Json* t : seasonSessions()) {
    if (trainings::idText(*t) != id) continue;
    if (teamHeld) *teamHeld = t == team;
    return t;
  }
  return team;
}

// An empty okText means no toast on success; a timeout or no online cloud gives the offline text,
// any other failure the failed text.
void TrainingsPage::save(const std::string& okText, const std::string& offlineText,
                         const std::string& failedText) {
  core_.sync().saveTrainingsToCloud([this, okText, offlineText, failedText](Status status) {
    if (status) {
      if (!okText.empty()) core_.showToast(okText, "success");
    } else if (status.error().isTimeout() || !core_.cloud() || !core_.cloud()->online()) {
      core_.showToast(offlineText, "warning", 4000);
    } else {
      core_.showToast(failedText, "warning", 4000);
    }
  });
}

void TrainingsPage::createTraining(const PageEvent& e) {
  if (!create_) create_ = CreateDialog{};
  // 10 characters fit "YYYY-MM-DD" and 5 fit "HH:MM".
  create_->date = bounded(e, "date", 10);
  create_->startTime = bounded(e, "startTime", 5);
  create_->endTime = bounded(e, "endTime", 5);
  create_->gym = bounded(e, "gym", 80);
  // On a problem the dialog stays open with its error and nothing is added.
  switch (trainings::checkNewSession(create_->date, create_->startTime, create_->endTime)) {
    case trainings::NewSessionProblem::kNoDate:
      create_->error = core_._tkT("x.a1449629", "Veuillez choisir une date pour l'entraînement.");
      return;
    case trainings::NewSessionProblem::kEndNotAfterStart:
      create_->error = core_._tkT("x.37b9c15d", "L'heure de fin doit être après l'heure de début.");
      return;
    case trainings::NewSessionProblem::kNone:
      break;
  }
  // checkNewSession has already rejected an unreadable date, so this read yields a day.
  const days::Day day = *days::readIsoDate(create_->date);
  trainings::NewSession s;
  s.id = core_.scheduler().now();
  s.day = day;
  s.startTime = create_->startTime;
  s.endTime = create_->endTime;
  s.gym = create_->gym;
  s.season = core_.CURRENT_SEASON;
  // The timestamp comes from the session day, not the creation time, so the list's newest-first
  // order follows the sessions' dates.
  s.timestamp = days::wallMillis(day);
  trainings::addTraining(core_.trainingsData,
                         trainings::newTraining(s, rosterNumbers(), trainings::Status::kPresent));
  // The gym is remembered for later entry.
  if (!s.gym.empty()) gyms_.add(s.gym);
  create_.reset();
  save("", core_._tkT("x.7352eb8e", "Entraînement créé — sera synchronisé au retour réseau"),
       core_._tkT("x.7ed04920", "Entraînement créé — sync Cloud échouée"));
}

void TrainingsPage::openRollCall(const std::string& id) {
  bool teamHeld = false;
  const Json* t = findSession(id, &teamHeld);
  if (!t) return;
  // Editable only for staff on a session held in the team's list.
  RollCall call{id, {}, teamHeld && staff()};
  for (int player : rosterNumbers()) call.statuses[player] = trainings::statusOfPlayer(*t, player);
  rollCall_ = std::move(call);
  // Opening the roll call closes the plan editor.
  plan_.reset();
}

void TrainingsPage::saveRollCall() {
  if (!rollCall_ || !rollCall_->editable) return;
  // The session is looked up again at save, so the draft lands on the newest copy; if it has been
  // removed, the draft is dropped.
  Json* t = trainings::findTraining(core_.trainingsData, rollCall_->id);
  if (!t) {
    rollCall_.reset();
    return;
  }
  for (const auto& [player, status] : rollCall_->statuses) trainings::setStatus(*t, player, status);
  // After the draft's statuses, roster players still without an entry are filled as present;
  // entries already set are kept.
  trainings::saveRollCall(*t, rosterNumbers());
  rollCall_.reset();
  save(core_._tkT("x.9f4835ad", "Appel enregistré ✓"),
       core_._tkT("x.4a2b15f1", "Appel enregistré — sera synchronisé au retour réseau"),
       core_._tkT("x.4ecc5161", "Appel enregistré localement — sync Cloud échouée"));
}

void TrainingsPage::askDelete(const std::string& id) {
  if (!trainings::findTraining(core_.trainingsData, id)) return;
  core_.dialogs().customConfirm(core_._tkT("x.6b1d8f1a", "Supprimer définitivement cet entraînement ?"), [this, id] {
    // Checked again in the confirm callback, since the session may be gone by the time it is
    // confirmed.
    if (!trainings::removeTraining(core_.trainingsData, id)) return;
    save("", core_._tkT("x.c6344cdf", "Suppression OK — sera synchronisée au retour réseau"),
         core_._tkT("x.ef001fbe", "Suppression OK — sync Cloud échouée"));
  });
}

std::string TrainingsPage::newBlockId() {
  // The serial makes ids made within the same clock reading differ.
  return "b" + std::to_string(core_.scheduler().now()) + "_" + std::to_string(++blockSerial_);
}

void TrainingsPage::openPlan(const std::string& id, const std::string& mode) {
  bool teamHeld = false;
  const Json* t = findSession(id, &teamHeld);
  if (!t) return;
  PlanEditor editor;
  editor.id = id;
  editor.plan = trainings::loadPlan(*t, trainings::sessionDuration(*t), [this] { return newBlockId(); });
  // From the list, a plan is editable by staff until the session starts; the calendar opens it
  // for editing or for reading explicitly.
  const auto day = trainings::sessionDay(*t);
  // Without a readable day the start is 0, never in the future, so only mode "edit" can open it
  // for editing; without a start time the day's midnight is used.
  const std::int64_t start = day ? days::wallMillis(*day, trainings::sessionStart(*t).value_or(0)) : 0;
  // "edit" and "read" force the mode, anything else allows editing only before the start;
  // team-held and staff are required in every case.
  editor.editable = teamHeld && staff() && (mode == "edit" || (mode != "read" && start > wallNow(core_)));
  plan_ = std::move(editor);
  rollCall_.reset();
}

void TrainingsPage::planAction(const std::string& action, const PageEvent& e) {
  if (!plan_ || !plan_->editable) return;
  trainings::Plan& plan = plan_->plan;
  // smallInt rejects signs, so no negative index reaches the plan functions; only the block edit
  // checks the upper bound here.
  const auto index = smallInt(e.arg("i"));
  if (action == "training-plan-theme") {
    trainings::toggleTheme(plan, e.arg("theme"));
  } else if (action == "training-plan-add") {
    trainings::addBlock(plan, newBlockId());
  } else if (action == "training-plan-insert" && index) {
    trainings::insertBlockAfter(plan, *index, newBlockId());
  } else if (action == "training-plan-remove" && index) {
    trainings::removeBlock(plan, *index);
  } else if (action == "training-plan-move" && index) {
    if (const auto to = smallInt(e.arg("to"))) trainings::moveBlock(plan, *index, *to);
  } else if (action == "training-plan-drop") {
    // Drag and drop names blocks by id, each capped at 64 characters, not by index.
    const auto from = trainings::blockIndex(plan, e.arg("from").substr(0, 64));
    const auto to = trainings::blockIndex(plan, e.arg("to").substr(0, 64));
    if (from && to) trainings::moveBlock(plan, *from, *to);
  } else if (action == "training-plan-block" && index && *index < static_cast<int>(plan.blocks.size())) {
    trainings::Block& block = plan.blocks[*index];
    const std::string field = e.arg("field");
    if (field == "duration") block.duration = trainings::blockDuration(e.arg("value"));
    else if (field == "name") block.name = bounded(e, "value", 120);
    else if (field == "theme" && trainings::findTheme(e.arg("value"))) block.themeId = e.arg("value");
  } else if (action == "training-plan-field") {
    const std::string field = e.arg("field");
    if (field == "notes") plan.notes = e.arg("value").substr(0, 2000);
    else if (field == "duration") plan.duration = smallInt(e.arg("value")).value_or(90);
  }
}

void TrainingsPage::savePlan() {
  if (!plan_ || !plan_->editable) return;
  Json* t = trainings::findTraining(core_.trainingsData, plan_->id);
  if (!t) return;
  // firstBlocks is given the record before its plan is replaced; its result decides whether the
  // plan is announced.
  const bool announce = trainings::firstBlocks(*t, plan_->plan);
  // The event's id and date come from this copy, taken before the plan is written.
  const Json before = *t;
  (*t)["plan"] = trainings::planJson(plan_->plan);
  if (announce) {
    // A first plan is announced to the team. The team's messages are another subsystem's: this
    // is the place it is told, once it is there.
    core_.bus().emit("troka:training-plan-published",
                     {{"trainingId", before.value("id", Json())},
                      {"date", before.value("date", Json())},
                      {"themes", plan_->plan.themes},
                      {"duration", plan_->plan.duration}});
  }
  // The draft is closed before the write is started.
  plan_.reset();
  save(core_._tkT("x.aec1f873", "Plan de séance enregistré !"),
       core_._tkT("x.563e0bac", "Plan de séance enregistré — sera synchronisé au retour réseau"),
       core_._tkT("x.7b2389b9", "Plan de séance enregistré localement — sync Cloud échouée"));
}

}  // namespace troka
