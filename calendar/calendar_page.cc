/*
 * Runs the calendar page. The constructor registers every action handler against Core, and each
 * handler changes either the page's own view state (view, offset, filters, open sheets and
 * dialogs) or Core's shared lists of planned matches, trainings and pending deletions. Events are
 * not cached: events() rebuilds them from Core and the store on each call. Every write follows the
 * same pattern: change the in-memory list, store it locally, then push it to the cloud and report
 * the outcome with a toast from the callback. enter() runs whenever the view is prepared. It
 * restores the last stored view and resets the offset and every dialog.
 */
#include "calendar/calendar_page.h"

#include <algorithm>

#include "base/strings.h"
#include "calendar/ics.h"
#include "calendar/planned_matches.h"
#include "calendar/season_plan.h"
#include "core/club/season.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/file_save.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "core/sync/team_sync.h"
#include "match/setup_entry.h"
#include "roster/roster_query.h"
#include "trainings/gym_list.h"
#include "trainings/training_rules.h"
#include "trainings/wall_clock.h"

namespace troka {
namespace {

// Store key that keeps the last chosen view between visits.
constexpr const char* kViewKey = "troka_cal_view";
// The domain after the "@" of the exported events' UIDs.
constexpr const char* kIcsUidDomain = "troka.app";

// Cuts to `max` bytes first and trims afterwards, so leading spaces count toward the limit and the
// result is never longer than `max`.
std::string bounded(const PageEvent& e, const char* name, std::size_t max) {
  return trim(e.arg(name).substr(0, max));
}

}  // namespace

CalendarPage::CalendarPage(Core& core) : core_(core), convocations_(core), federation_(core) {
  // Every time this view is prepared, the page starts over through enter().
  core_.nav().onPrepare(kViewId, [this](const ViewEntry&) { enter(); });

  core_.onAction("cal-view", [this](const PageEvent& e) { switchTo(e.arg("view")); });
  core_.onAction("cal-nav", [this](const PageEvent& e) {
    const std::string step = e.arg("step");
    // Only the exact strings "1" and "-1" move the offset; the same offset serves both the week
    // and the month views.
    if (step == "1" || step == "-1") offset_ += step == "1" ? 1 : -1;
  });
  core_.onAction("cal-today", [this](const PageEvent&) { offset_ = 0; });
  core_.onAction("cal-filter", [this](const PageEvent& e) { calendar::toggleFilter(filters_, e.arg("kind")); });
  core_.onAction("cal-past", [this](const PageEvent&) { filters_.past = !filters_.past; });
  core_.onAction("cal-day", [this](const PageEvent& e) {
    // Needs both a readable ISO date and exactly ten characters, so a date followed by a time is
    // refused.
    if (days::readIsoDate(e.arg("date")) && e.arg("date").size() == 10) daySheet_ = e.arg("date");
  });
  core_.onAction("cal-day-close", [this](const PageEvent&) { daySheet_.reset(); });
  core_.onAction("cal-event", [this](const PageEvent& e) {
    const std::string kind = e.arg("kind");
    // An unknown kind leaves event_ unchanged, but the day sheet still closes.
    if (kind == "match" || kind == "training") event_ = EventRef{kind, bounded(e, "id", 32)};
    daySheet_.reset();
  });
  core_.onAction("cal-event-close", [this](const PageEvent&) { event_.reset(); });

  onStaffAction(core_, "cal-add-open", [this](const PageEvent& e) {
    AddDialog dialog;
    const std::string date = e.arg("date");
    // Keeps the first ten characters of a readable date argument; otherwise falls back to today's
    // wall-clock date.
    dialog.date = days::readIsoDate(date) ? date.substr(0, 10) : days::isoDate(wallToday(core_));
    // Pre-fills the gym from the first training, in trainingsData order, that names one.
    for (const Json& t : core_.trainingsData) {
      if (t.is_object() && !t.value("gym", std::string()).empty()) {
        dialog.gym = t.value("gym", std::string());
        break;
      }
    }
    add_ = dialog;
    daySheet_.reset();
  });
  core_.onAction("cal-add-close", [this](const PageEvent&) { add_.reset(); });
  onStaffAction(core_, "cal-add-training", [this](const PageEvent& e) { addTraining(e); });
  // The dialog's fields follow the typing, so the second step starts from what was typed.
  onStaffAction(core_, "cal-add-field", [this](const PageEvent& e) {
    if (!add_) return;
    const std::string field = e.arg("field");
    // Uses the same length caps as addTraining and addMatch apply when reading these fields; any
    // other field name is ignored.
    if (field == "date") add_->date = bounded(e, "value", 10);
    else if (field == "startTime") add_->startTime = bounded(e, "value", 5);
    else if (field == "endTime") add_->endTime = bounded(e, "value", 5);
    else if (field == "gym") add_->gym = bounded(e, "value", 80);
  });
  onStaffAction(core_, "cal-add-match-step", [this](const PageEvent&) {
    if (!add_) return;
    add_->match = true;
    add_->error.clear();
  });
  onStaffAction(core_, "cal-save-match", [this](const PageEvent& e) { addMatch(e); });
  onStaffAction(core_, "cal-event-delete", [this](const PageEvent&) { askDelete(); });

  onStaffAction(core_, "cal-convoc-open", [this](const PageEvent& e) {
    convocation_ = ConvocationDialog{bounded(e, "id", 32), ""};
  });
  core_.onAction("cal-convoc-close", [this](const PageEvent&) { convocation_.reset(); });
  onStaffAction(core_, "cal-convoc-send", [this](const PageEvent& e) { sendConvocation(e); });
  core_.onAction("cal-answer", [this](const PageEvent& e) {
    const std::string answer = e.arg("answer");
    if (answer == "present" || answer == "absent") answerConvocation(bounded(e, "id", 64), answer == "present");
  });
  onStaffAction(core_, "cal-start", [this](const PageEvent& e) { startPlanned(bounded(e, "id", 32)); });
  onStaffAction(core_, "cal-planned-delete", [this](const PageEvent& e) {
    const std::string id = bounded(e, "id", 32);
    // Asks only when the match exists. The id is captured by value, so the confirmation removes
    // that match whatever happens in between.
    if (!calendar::findPlanned(core_.upcomingMatches, id)) return;
    core_.dialogs().customConfirm(core_._tkT("x.70098047", "Retirer ce match du calendrier ?"),
                                  [this, id] { deletePlanned(id); });
  });
  core_.onAction("cal-training-open", [this](const PageEvent& e) {
    const std::string mode = e.arg("mode");
    const std::string id = bounded(e, "id", 32);
    // Roll call opens by id; otherwise the plan opens in edit mode only when edit was asked and
    // staff() holds, and in read mode in every other case.
    if (mode == "rollcall") core_.nav().switchView("trainings-view", {{"rollcall", id}});
    else core_.nav().switchView("trainings-view", {{"plan", id}, {"mode", mode == "edit" && staff() ? "edit" : "read"}});
  });
  onStaffAction(core_, "cal-plan-open", [this](const PageEvent&) { seasonPlan_ = SeasonPlanDialog{}; });
  core_.onAction("cal-plan-close", [this](const PageEvent&) { seasonPlan_.reset(); });
  onStaffAction(core_, "cal-plan-run", [this](const PageEvent& e) { runSeasonPlan(e); });
  core_.onAction("cal-export", [this](const PageEvent&) { exportIcs(); });
}

bool CalendarPage::staff() const { return trokaIsStaff(core_); }

void CalendarPage::enter() {
  const auto stored = core_.store().get(kViewKey);
  // Only the three known views are accepted; a missing or unknown stored value falls back to the
  // month.
  view_ = stored && (*stored == "agenda" || *stored == "week" || *stored == "month") ? *stored : "month";
  offset_ = 0;
  daySheet_.reset();
  add_.reset();
  event_.reset();
  convocation_.reset();
  seasonPlan_.reset();
  core_.sync().loadArchivesIntoCache();
}

void CalendarPage::switchTo(const std::string& view) {
  // Uses the same whitelist as enter(). The choice is stored so the next enter() restores it, and
  // the offset goes back to the current period.
  if (view != "agenda" && view != "week" && view != "month") return;
  view_ = view;
  offset_ = 0;
  core_.store().set(kViewKey, view);
}

std::vector<calendar::Event> CalendarPage::events() const {
  // History is read fresh from the store on each call. The const_cast is what makes store()
  // reachable from this const method.
  const Json history = lsGetJson(const_cast<Core&>(core_).store(), trokaTeamKey(core_.CLUB_CONFIG, "history"));
  return calendar::buildEvents({history, core_.upcomingMatches, core_.trainingsData, core_.cachedArchives});
}

std::vector<calendar::Player> CalendarPage::rosterPlayers() const {
  std::vector<calendar::Player> out;
  // Empty when no RosterQuery is registered.
  if (const RosterQuery* q = core_.find<RosterQuery>())
    for (const RosterPlayer& p : q->players()) out.push_back({p.number, p.name});
  return out;
}

const calendar::Convocation* CalendarPage::convocationOfPlanned(const std::string& id) const {
  const Json* match = calendar::findPlanned(core_.upcomingMatches, id);
  // When the planned match is not found, an empty opponent is passed.
  return calendar::convocationFor(convocations_.all(), id,
                                  match ? match->value("opponent", std::string()) : std::string());
}

const calendar::Convocation* CalendarPage::convocationOf(const calendar::Event& event) const {
  // Only upcoming matches can carry a convocation.
  if (event.evType != "upcoming") return nullptr;
  return calendar::convocationFor(convocations_.all(), event.id, event.opponent);
}

void CalendarPage::addTraining(const PageEvent& e) {
  if (!add_) return;
  // Reads the values from the event's arguments, not from add_; the dialog only has to be open.
  const std::string date = bounded(e, "date", 10);
  const std::string start = bounded(e, "startTime", 5), end = bounded(e, "endTime", 5);
  const auto day = days::readIsoDate(date);
  if (!day) {
    add_->error = core_._tkT("x.732e197c", "Date invalide.");
    return;
  }
  trainings::NewSession s;
  s.id = core_.scheduler().now();
  s.day = *day;
  // An unreadable time is stored as "" rather than rejecting the session.
  s.startTime = days::minutesOfDay(start) ? start : "";
  s.endTime = days::minutesOfDay(end) ? end : "";
  s.gym = bounded(e, "gym", 80);
  s.season = core_.CURRENT_SEASON;
  // The timestamp is the day's midnight, whatever the start time.
  s.timestamp = days::wallMillis(*day);
  std::vector<int> roster;
  for (const calendar::Player& p : rosterPlayers()) roster.push_back(p.number);
  // Each current roster player is added with the kAbsent status.
  trainings::addTraining(core_.trainingsData, trainings::newTraining(s, roster, trainings::Status::kAbsent));
  if (GymList* gyms = core_.find<GymList>(); gyms && !s.gym.empty()) gyms->add(s.gym);
  add_.reset();
  // The dialog is closed before the cloud save starts.
  core_.sync().saveTrainingsToCloud();
  core_.showToast(core_._tkT("x.455106ae", "Entraînement ajouté pour le {date}", {{"date", days::slashDate(*day)}}), "success");
}

void CalendarPage::addMatch(const PageEvent& e) {
  // Opens the dialog state if needed, so the typed values and any error survive for the form to
  // show again.
  if (!add_) add_ = AddDialog{};
  add_->match = true;
  add_->date = bounded(e, "date", 10);
  add_->opponent = bounded(e, "opponent", 80);
  add_->time = bounded(e, "time", 5);
  // Location and type are taken without length bounds.
  add_->location = e.arg("location");
  add_->type = e.arg("type");
  // Checked here before planUpcomingMatch, which only reports missing versus invalid.
  if (add_->opponent.empty()) {
    add_->error = core_._tkT("x.7854d52e", "Veuillez choisir un adversaire.");
    return;
  }
  const calendar::Planned planned = calendar::planUpcomingMatch(
      {add_->date, add_->time, add_->opponent, add_->location, add_->type}, core_.scheduler().now());
  if (planned.problem != calendar::PlanProblem::kNone) {
    // kMissing gets the missing-fields message; any other problem gets the invalid-date message.
    add_->error = planned.problem == calendar::PlanProblem::kMissing
                      ? core_._tkT("x.dc9eb5f5", "Il faut une date et un adversaire !")
                      : core_._tkT("x.c52596eb", "Date invalide. Vérifiez le format de la date.");
    return;
  }
  // The toast shows the date as stored in the planned record, not the typed text.
  const std::string date = planned.match.value("date", std::string());
  calendar::addPlanned(core_.upcomingMatches, planned.match);
  add_.reset();
  saveCalendar(core_._tkT("x.f389a415", "Match planifié le {date} !", {{"date", date}}),
               core_._tkT("x.7be9a977", "Match ajouté localement — sera synchronisé au retour réseau"),
               core_._tkT("x.207e4cc0", "Match ajouté localement — sync Cloud échouée"));
}

void CalendarPage::saveCalendar(const std::string& okText, const std::string& offlineText,
                                const std::string& failedText) {
  // Stores locally first, so the match survives even when the cloud save fails.
  core_.sync().storeTeamJson("calendar", core_.upcomingMatches);
  core_.sync().saveToCloud([this, okText, offlineText, failedText](Status status) {
    // A timeout or offline state gets the offline message; any other failure gets the failure
    // message. Both warnings stay for 4000 ms.
    if (status) core_.showToast(okText, "success");
    else if (status.error().isTimeout() || !core_.cloud() || !core_.cloud()->online())
      core_.showToast(offlineText, "warning", 4000);
    else core_.showToast(failedText, "warning", 4000);
  });
}

void CalendarPage::askDelete() {
  if (!event_) return;
  // Copied so the confirmation acts on the event that was open when asked, even if event_ changes
  // before confirming.
  const EventRef ref = *event_;
  core_.dialogs().customConfirm(core_._tkT("x.152edef9", "Supprimer cet événement ?"), [this, ref] {
    event_.reset();
    if (ref.kind == "training") {
      // Saves only when something was actually removed.
      if (trainings::removeTraining(core_.trainingsData, ref.id)) core_.sync().saveTrainingsToCloud();
      return;
    }
    deletePlanned(ref.id);
  });
}

void CalendarPage::deletePlanned(const std::string& id) {
  // An unknown id does nothing, with no local write and no cloud call.
  if (!calendar::removePlanned(core_.upcomingMatches, id)) return;
  // Until the server confirms, a snapshot still holding the match must not bring it back.
  core_.calPendingDeletes.insert(id);
  core_.sync().storeTeamJson("calendar", core_.upcomingMatches);
  core_.sync().saveToCloud([this, id](Status status) {
    if (status) {
      // The pending mark is cleared only on success; after a failure the id stays blocked.
      core_.calPendingDeletes.erase(id);
      return;
    }
    core_.showToast(status.error().isTimeout() || !core_.cloud() || !core_.cloud()->online()
                        ? core_._tkT("x.c6344cdf", "Suppression OK — sera synchronisée au retour réseau")
                        : core_._tkT("x.ef001fbe", "Suppression OK — sync Cloud échouée"),
                    "warning", 4000);
  });
}

void CalendarPage::sendConvocation(const PageEvent& e) {
  if (!convocation_) return;
  // Looked up again at send time, since the match may have been removed after the dialog opened.
  const Json* match = calendar::findPlanned(core_.upcomingMatches, convocation_->matchId);
  if (!match) {
    convocation_->error = core_._tkT("x.94d11fac", "Match introuvable.");
    return;
  }
  calendar::ConvocationForm form;
  form.matchId = convocation_->matchId;
  form.opponent = match->value("opponent", std::string());
  form.location = match->value("location", std::string());
  form.type = match->value("type", std::string());
  form.datetimeIso = bounded(e, "datetime", 16);
  // A sixteen-character ISO date-time gives the long day plus its HH:MM part. A shorter readable
  // date gives the long day alone, and an unreadable one leaves datetime empty.
  if (const auto day = days::readIsoDate(form.datetimeIso)) {
    form.datetime = longDay(*day);
    if (form.datetimeIso.size() == 16) form.datetime += " " + form.datetimeIso.substr(11, 5);
  }
  form.rdv = bounded(e, "rdv", 300);
  form.consignes = bounded(e, "consignes", 2000);
  for (const calendar::Player& p : rosterPlayers())
    if (e.arg("p_" + std::to_string(p.number)) == "on") form.players.push_back(p);
  switch (calendar::checkConvocation(form)) {
    case calendar::ConvocationProblem::kNoDateTime:
      convocation_->error = core_._tkT("x.90872a9f", "Veuillez renseigner la date et heure du match.");
      return;
    case calendar::ConvocationProblem::kNoPlayer:
      convocation_->error = core_._tkT("x.5eb8fd4e", "Veuillez selectionner au moins un joueur.");
      return;
    case calendar::ConvocationProblem::kNone:
      break;
  }
  // The count is taken now because the callback runs after the dialogs are reset.
  const int n = static_cast<int>(form.players.size());
  Json announcement = calendar::convocationAnnouncement(form, core_.scheduler().now());
  convocation_.reset();
  event_.reset();
  convocations_.send(announcement, [this, n, announcement](Status status) {
    // A timeout is handled like success, so the bus event and the toast still follow. Any other
    // error stops here.
    if (!status && !status.error().isTimeout()) {
      core_.showToast(core_._tkT("x.1555d37b", "Erreur lors de l'envoi de la convocation."), "error");
      return;
    }
    // The team's messaging tells the players, once it is installed.
    core_.bus().emit("troka:convocation-sent", announcement);
    core_.showToast(core_._tkT("x.7e8a1030", "Convocation envoyée à {n} joueur(s).", {{"n", n}}), "success");
  });
}

void CalendarPage::answerConvocation(const std::string& id, bool present) {
  // Only a logged-in player with a known number can answer.
  if (core_.currentUserRole != "player" || !core_.loggedInPlayerId) return;
  const int number = *core_.loggedInPlayerId;
  const auto it = std::find_if(convocations_.all().begin(), convocations_.all().end(),
                               [&](const calendar::Convocation& c) { return c.id == id; });
  // An unknown convocation, or one that does not convene this player, is ignored silently.
  if (it == convocations_.all().end() || !calendar::convened(*it, number)) return;
  std::string name;
  if (const RosterQuery* q = core_.find<RosterQuery>())
    if (const auto p = q->player(number)) name = p->name;
  // Falls back to the name stored under the club id plus "_my_player_name".
  if (name.empty()) name = core_.store().get(core_.CLUB_CONFIG.clubId + "_my_player_name").value_or("");
  const std::int64_t now = wallNow(core_);
  // Stamp is the first five characters of slashDate, then HH:MM from the milliseconds within the
  // day: for instance 1145 minutes into the day gives clockText(1145).
  const std::string stamp = days::slashDate(days::dayOf(now)).substr(0, 5) + " " +
                            days::clockText(static_cast<int>((now % days::kDayMs) / days::kMinuteMs));
  convocations_.answer(id, {name, present ? "Present" : "Absent", stamp, std::to_string(number)},
                       [this](Status status) {
                         // Timeouts are silent here as well.
                         if (!status && !status.error().isTimeout())
                           core_.showToast(core_._tkT("x.e8568e7d", "Erreur lors de la réponse."), "error");
                       });
}

void CalendarPage::startPlanned(const std::string& id) {
  const Json* match = calendar::findPlanned(core_.upcomingMatches, id);
  MatchSetupEntry* setup = core_.find<MatchSetupEntry>();
  if (!match) {
    core_.showToast(core_._tkT("x.94d11fac", "Match introuvable."), "warning");
    return;
  }
  // A missing match shows a toast, but a missing setup entry returns silently.
  if (!setup) return;
  PlannedSetup planned;
  planned.plannedId = id;
  planned.opponent = match->value("opponent", std::string());
  // Defaults apply when the planned record has no type or location.
  planned.matchType = match->value("type", std::string("Championnat"));
  planned.location = match->value("location", std::string("Domicile"));
  // dateTime is set only when both the start and the time are readable; it is built as the ISO
  // day, "T", then the time.
  if (const auto start = calendar::plannedStart(*match); start && !calendar::plannedTime(*match).empty())
    planned.dateTime = days::isoDate(days::dayOf(*start)) + "T" + calendar::plannedTime(*match);
  std::string toast;
  if (const calendar::Convocation* c = convocationOfPlanned(id)) {
    // Pre-selects the convened squad, and the toast adds how many players answered absent and were
    // left out.
    const calendar::SquadPick pick = calendar::squadFromConvocation(*c, rosterPlayers());
    planned.squad = pick.squad;
    toast = core_._tkT("x.65b9b4e1", "{n} joueur(s) convoqué(s) pré-sélectionné(s)", {{"n", static_cast<int>(pick.squad.size())}});
    if (pick.absent > 0) toast += " " + core_._tkT("x.569cda62", "({n} absent(s) exclu(s))", {{"n", pick.absent}});
  }
  event_.reset();
  setup->openPlannedMatch(planned);
  if (!toast.empty()) core_.showToast(toast, "success");
}

void CalendarPage::runSeasonPlan(const PageEvent& e) {
  if (!seasonPlan_) return;
  calendar::SeasonPlanRequest r;
  r.isoStart = bounded(e, "start", 10);
  r.isoEnd = bounded(e, "end", 10);
  // Weekday checkboxes are named d0 to d6, so r.weekdays comes out in ascending order.
  for (int d = 0; d < 7; ++d)
    if (e.arg("d" + std::to_string(d)) == "on") r.weekdays.push_back(d);
  r.startTime = bounded(e, "startTime", 5);
  r.endTime = bounded(e, "endTime", 5);
  r.gym = bounded(e, "gym", 80);
  const calendar::SeasonPlanCheck check = calendar::checkSeasonPlan(r);
  switch (check.problem) {
    case calendar::SeasonPlanProblem::kMissingDates:
      seasonPlan_->error = core_._tkT("x.a43af4b3", "Choisis une date de début et de fin.");
      return;
    case calendar::SeasonPlanProblem::kNoWeekday:
      seasonPlan_->error = core_._tkT("x.ae3713ca", "Sélectionne au moins un jour de la semaine.");
      return;
    case calendar::SeasonPlanProblem::kStartAfterEnd:
      seasonPlan_->error = core_._tkT("x.c78003bf", "La date de début doit être avant la date de fin.");
      return;
    case calendar::SeasonPlanProblem::kNoSession:
      seasonPlan_->error = core_._tkT("x.50ef1262", "Aucune séance trouvée sur cette période.");
      return;
    case calendar::SeasonPlanProblem::kTooMany:
      seasonPlan_->error = core_._tkT("x.211746a5", "{n} séances c'est beaucoup ! Réduis la période.",
                                      {{"n", static_cast<int>(check.days.size())}});
      return;
    case calendar::SeasonPlanProblem::kNone:
      break;
  }
  const int count = static_cast<int>(check.days.size());
  core_.dialogs().customConfirm(
      core_._tkT("x.33d2212f", "Générer {n} séances d'entraînement ?", {{"n", count}}), [this, r] {
        std::vector<int> roster;
        for (const calendar::Player& p : rosterPlayers()) roster.push_back(p.number);
        const std::int64_t now = core_.scheduler().now();
        const int created = calendar::executePlanSeason(core_.trainingsData, r, now, core_.CURRENT_SEASON,
                                                        roster, utcOffsetMinutes(now));
        seasonPlan_.reset();
        if (GymList* gyms = core_.find<GymList>(); gyms && !r.gym.empty()) gyms->add(r.gym);
        // Saves only when sessions were created, but the toast shows even when the count is 0.
        if (created > 0) core_.sync().saveTrainingsToCloud();
        core_.showToast(core_._tkT("x.43e0c64c", "{n} séances planifiées avec succès !", {{"n", created}}), "success");
      });
}

void CalendarPage::exportIcs() {
  const std::vector<calendar::Event> all = events();
  std::vector<const calendar::Event*> chosen;
  // Applies only the kind filters: past events are exported too, whatever the view or the offset.
  for (const calendar::Event& e : all)
    if (calendar::passes(filters_, e)) chosen.push_back(&e);
  if (chosen.empty()) {
    core_.showToast(core_._tkT("x.8e63097a", "Aucun événement à exporter."), "warning");
    return;
  }
  const ClubConfig& club = core_.CLUB_CONFIG;
  // Calendar name falls back from the club name to the club id, then to "TROKA".
  const std::string name = !club.name.empty() ? club.name : !club.clubId.empty() ? club.clubId : "TROKA";
  const std::string ics = calendar::calExportICS(chosen, {name, kIcsUidDomain, wallToday(core_)});
  saveFile(core_, "troka-calendrier.ics", "text/calendar;charset=utf-8", ics);
  core_.showToast(core_._tkT("x.b5d3f6a8", "{n} événements exportés", {{"n", static_cast<int>(chosen.size())}}), "success");
}

}  // namespace troka
