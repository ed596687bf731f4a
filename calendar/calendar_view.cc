/*
 * Draws the calendar page and its parts as HTML. render builds the event list once from the core's
 * data and hands it to the next-event panel, the chosen agenda, week or month view, the day sheet
 * and the event dialog, then draws whichever dialogs are open. Dates are labelled from translated
 * weekday and month names, with relative words within a week of today. Cards and buttons carry a
 * data-action name and JSON data-args naming the event, day or step they act on; buttons that
 * change the calendar are drawn only for staff.
 */
#include <map>

#include "base/html.h"
#include "calendar/calendar_page.h"
#include "calendar/planned_matches.h"
#include "core/core.h"
#include "core/i18n/nom.h"
#include "trainings/training_rules.h"
#include "trainings/wall_clock.h"

namespace troka {
namespace {

namespace chr = std::chrono;

// Serialises an object literal into the text of a data-args attribute, e.g. {"step","-1"} gives
// {"step":"-1"}.
std::string args(Json j) { return j.dump(); }

// Translation keys and French fallback names are indexed in parallel: month m uses entry m−1.
const char* const kMonthKeys[] = {"cal.month.1", "cal.month.2", "cal.month.3", "cal.month.4",
                                  "cal.month.5", "cal.month.6", "cal.month.7", "cal.month.8",
                                  "cal.month.9", "cal.month.10", "cal.month.11", "cal.month.12"};
const char* const kMonths[] = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet",
                               "août", "septembre", "octobre", "novembre", "décembre"};
// Indexed Monday-first, the same order as the month grid's header row.
const char* const kWeekdayKeys[] = {"cal.weekday.1", "cal.weekday.2", "cal.weekday.3", "cal.weekday.4",
                                    "cal.weekday.5", "cal.weekday.6", "cal.weekday.7"};
const char* const kWeekdays[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};

unsigned monthOf(days::Day d) { return static_cast<unsigned>(d.month()); }
unsigned dayOf(days::Day d) { return static_cast<unsigned>(d.day()); }

}  // namespace

// Builds e.g. "mardi 7 octobre 2025" from the weekday, day number, month name and year.
std::string CalendarPage::longDay(days::Day day) const {
  return core_._tkT(kWeekdayKeys[days::weekdayIndex(day)], kWeekdays[days::weekdayIndex(day)]) + " " +
         std::to_string(dayOf(day)) + " " + core_._tkT(kMonthKeys[monthOf(day) - 1], kMonths[monthOf(day) - 1]) + " " +
         std::to_string(static_cast<int>(day.year()));
}

std::string CalendarPage::monthTitle(days::Day day) const {
  return core_._tkT(kMonthKeys[monthOf(day) - 1], kMonths[monthOf(day) - 1]) + " " +
         std::to_string(static_cast<int>(day.year()));
}

// Counts days from today on the wall clock: 0, 1 and −1 have their own words, and 2 to 7 days
// ahead or ago take n as a positive count (3 days ago gives n = 3). Anything farther gives an
// empty string, which callers replace with the long date.
std::string CalendarPage::relativeLabel(days::Day day) const {
  const int n = calendar::relativeDays(day, wallToday(core_));
  if (n == 0) return core_._tkT("common.today", "Aujourd'hui");
  if (n == 1) return core_._tkT("x.2ab7e70a", "Demain");
  if (n == -1) return core_._tkT("x.e6faf8c2", "Hier");
  if (n >= 2 && n <= 7) return core_._tkT("x.f1d02280", "Dans {n} jours", {{"n", n}});
  if (n <= -2 && n >= -7) return core_._tkT("x.7b1af280", "Il y a {n} jours", {{"n", -n}});
  return "";
}

// The events are built once per drawing and shared by every part below; any view_ other than
// "agenda" or "week" draws the month.
void CalendarPage::render(Html& h) const {
  const std::vector<calendar::Event> all = events();
  h.open("div", {{"id", "calendar-page"}, {"class", "calendar-page"}, {"data-view", view_}});
  renderToolbar(h);
  renderNext(h, all);
  if (view_ == "agenda") renderAgenda(h, all);
  else if (view_ == "week") renderWeek(h, all);
  else renderMonth(h, all);
  if (daySheet_) renderDaySheet(h, all);
  if (event_) renderEventDialog(h, all);
  if (add_) renderAddDialog(h);
  if (convocation_) renderConvocationDialog(h);
  if (seasonPlan_) renderSeasonPlanDialog(h);
  h.close("div");
}

void CalendarPage::renderToolbar(Html& h) const {
  h.open("div", {{"class", "cal-toolbar"}});
  // One button per view, the current one marked active; each sends its view name.
  for (const auto& [view, key, label] : {std::tuple{"agenda", "x.891e9d6d", "Agenda"}, std::tuple{"week", "x.33703a8c", "Semaine"},
                                         std::tuple{"month", "x.0d304bea", "Mois"}}) {
    h.element("button", {{"id", std::string("cal-view-") + view}, {"class", view_ == view ? "btn active" : "btn"},
                         {"data-action", "cal-view"}, {"data-args", args({{"view", view}})}},
              core_._tkT(key, label));
  }
  // The arrows and the today button move offset_, which only the week and month views use; the
  // agenda gets the past toggle instead.
  if (view_ != "agenda") {
    h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-nav"}, {"data-args", args({{"step", "-1"}})},
                         {"aria-label", core_._tkT("x.a527f171", "Précédent")}}, "‹")
        .element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-today"}}, core_._tkT("common.today", "Aujourd'hui"))
        .element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-nav"}, {"data-args", args({{"step", "1"}})},
                            {"aria-label", core_._tkT("tuto.next", "Suivant")}}, "›");
  } else {
    h.element("button", {{"class", filters_.past ? "btn active" : "btn"}, {"data-action", "cal-past"}}, core_._tkT("x.311f08d7", "Passé"));
  }
  h.element("button", {{"class", filters_.matches ? "btn active" : "btn"}, {"data-action", "cal-filter"},
                       {"data-args", args({{"kind", "match"}})}}, core_._tkT("x.27bee6ae", "Matchs"))
      .element("button", {{"class", filters_.trainings ? "btn active" : "btn"}, {"data-action", "cal-filter"},
                          {"data-args", args({{"kind", "training"}})}}, core_._tkT("x.60718bf3", "Entraînements"));
  // Quick add, season plan and the federation button are staff-only; export is offered to
  // everyone.
  if (staff()) {
    h.element("button", {{"id", "cal-quick-add"}, {"class", "btn btn-primary"}, {"data-action", "cal-add-open"}},
              core_._tkT("prep.addNumber", "+ Ajouter"))
        .element("button", {{"id", "cal-plan-season"}, {"class", "btn btn-secondary"}, {"data-action", "cal-plan-open"}},
                 core_._tkT("x.d4ddc368", "Planifier la saison"));
    federation_.renderButton(h, true);
  }
  h.element("button", {{"id", "cal-export"}, {"class", "btn btn-secondary"}, {"data-action", "cal-export"}},
            core_._tkT("x.1c285627", "Exporter (.ics)"));
  h.close("div");
  federation_.renderLastUpdate(h);
}

void CalendarPage::renderNext(Html& h, const std::vector<calendar::Event>& all) const {
  // The next event follows the same filters as the views and is judged against the current
  // wall-clock time.
  const calendar::Event* next = calendar::nextEvent(all, filters_, wallNow(core_));
  h.open("section", {{"id", "cal-next"}, {"class", "cal-next"}});
  if (!next) {
    h.element("p", {}, core_._tkT("x.6c60a7cd", "Rien de prévu pour l’instant."));
    if (staff())
      h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-add-open"}},
                core_._tkT("x.af7d072f", "Ajouter un événement"));
    h.close("section");
    return;
  }
  const std::string rel = relativeLabel(next->date);
  // The heading uses the relative word when there is one, else the long date.
  h.element("h3", {}, core_._tkT("x.ef95f205", "Prochain") + " · " + (rel.empty() ? longDay(next->date) : rel));
  renderCard(h, *next);
  const std::string id = args({{"id", next->id}});
  const calendar::Convocation* convocation = convocationOf(*next);
  h.open("div", {{"class", "cal-next-actions"}});
  // Staff on a match see either the existing convocation or a button to write one, plus starting
  // the match; staff on a training edit its session plan; others only open the details.
  if (staff() && next->kind == "match") {
    if (!convocation)
      h.element("span", {{"class", "chip"}}, core_._tkT("x.188d8291", "Aucune convocation"));
    h.element("button", {{"class", "btn btn-secondary"}, {"data-action", convocation ? "cal-event" : "cal-convoc-open"},
                         {"data-args", convocation ? args({{"kind", "match"}, {"id", next->id}}) : id}},
              convocation ? core_._tkT("x.d66ec155", "Voir la convocation") : core_._tkT("x.782bddde", "Convoquer"))
        .element("button", {{"class", "btn btn-primary"}, {"data-action", "cal-start"}, {"data-args", id}},
                 core_._tkT("x.c371426a", "Lancer le match"));
  } else if (staff()) {
    h.element("button", {{"class", "btn btn-secondary"}, {"data-action", "cal-training-open"},
                         {"data-args", args({{"id", next->id}, {"mode", "edit"}})}},
              core_._tkT("x.d11d2585", "Plan de séance"));
  } else {
    h.element("button", {{"class", "btn btn-secondary"}, {"data-action", "cal-event"},
                         {"data-args", args({{"kind", next->kind}, {"id", next->id}})}},
              core_._tkT("x.aaa029e6", "Détails"));
  }
  h.close("div");
  // Answer buttons appear for anyone whenever the event has a convocation.
  if (convocation) renderAnswerButtons(h, *convocation);
  h.close("section");
}

void CalendarPage::renderCard(Html& h, const calendar::Event& e) const {
  const bool training = e.kind == "training";
  // The whole card opens the event dialog, and its left border takes the colour of evType.
  h.open("div", {{"class", "cal-event cal-" + e.evType}, {"data-event", e.kind + "-" + e.id},
                 {"data-action", "cal-event"}, {"data-args", args({{"kind", e.kind}, {"id", e.id}})},
                 {"style", std::string("border-left:4px solid ") + calendar::eventColour(e.evType)}});
  h.element("strong", {{"class", "cal-event-title"}},
            training ? (e.type == "Entraînement" ? core_._tkT("ui.training", "Entraînement") : e.type) : "vs " + e.opponent);
  // Scores show only for played matches; a score that is not a number shows as "?".
  if (e.evType == "win" || e.evType == "loss")
    h.element("span", {{"class", "cal-event-score"}},
              (e.scoreUs.is_number() ? e.scoreUs.dump() : "?") + " – " + (e.scoreOpp.is_number() ? e.scoreOpp.dump() : "?"));
  // Joins the times, the match location label and the gym, skipping empty parts: 19:00 to 21:00 at
  // "Gymnase Jean Macé" gives "19:00 – 21:00 · Gymnase Jean Macé".
  std::string line = e.time.empty() ? "" : e.time + (e.endTime.empty() ? "" : " – " + e.endTime);
  for (const std::string& part : {training ? std::string() : TROKA_NOM::typeLabel(core_.i18n(), e.location), e.gym}) {
    if (part.empty()) continue;
    if (!line.empty()) line += " · ";
    line += part;
  }
  h.element("span", {{"class", "cal-event-line"}}, line);
  if (!training && !e.type.empty())
    h.element("span", {{"class", "chip"}, {"style", std::string("color:") + calendar::matchTypeColour(e.type)}},
              TROKA_NOM::typeLabel(core_.i18n(), e.type));
  // The answers chip turns green once every counted player has answered, e.g. 12/12, and is yellow
  // before, e.g. 9/12.
  if (const calendar::Convocation* c = convocationOf(e)) {
    const calendar::Counts n = calendar::countAnswers(*c, rosterPlayers());
    h.element("span", {{"class", n.answered == n.total ? "chip cal-answers done" : "chip cal-answers"},
                       {"style", n.answered == n.total ? "color:#22c55e" : "color:#eab308"}},
              std::to_string(n.answered) + "/" + std::to_string(n.total));
  }
  if (training) {
    // "Présent" and "Retard" both count as present, over all recorded entries: 8 present and 2
    // late out of 14 shows "10/14 présents".
    const Json* t = trainings::findTraining(core_.trainingsData, e.id);
    if (t && trainings::hasAttendance(*t)) {
      const Json att = (*t)["attendance"];
      int present = 0;
      for (const auto& [k, v] : att.items())
        if (v.is_string() && (v.get<std::string>() == "Présent" || v.get<std::string>() == "Retard")) ++present;
      h.element("span", {{"class", "chip"}},
                core_._tkT("x.9df10f93", "{n}/{total} présents", {{"n", present}, {"total", static_cast<int>(att.size())}}));
    }
  }
  h.close("div");
}

void CalendarPage::renderAgenda(Html& h, const std::vector<calendar::Event>& all) const {
  // Headings are written only when the month or the ISO date differs from the previous event's, so
  // one day's events share one heading as long as the list keeps them together.
  const std::vector<const calendar::Event*> list = calendar::agenda(all, filters_, wallToday(core_));
  h.open("section", {{"id", "cal-agenda"}, {"class", "cal-agenda"}})
      .element("h2", {}, filters_.past ? core_._tkT("x.27e0b6cb", "Toute la saison") : core_._tkT("x.5ae4e587", "À venir"));
  if (list.empty())
    h.element("p", {{"class", "cal-empty"}},
              filters_.past ? core_._tkT("x.14219a5c", "Aucun événement.") : core_._tkT("x.e91bf411", "Aucun événement à venir."));
  std::string month, day;
  for (const calendar::Event* e : list) {
    const std::string m = monthTitle(e->date);
    if (m != month) h.element("h3", {{"class", "cal-month-heading"}}, month = m);
    const std::string d = days::isoDate(e->date);
    if (d != day) {
      day = d;
      const std::string rel = relativeLabel(e->date);
      h.element("h4", {{"class", "cal-day-heading"}}, longDay(e->date) + (rel.empty() ? "" : " · " + rel));
    }
    renderCard(h, *e);
  }
  h.close("section");
}

void CalendarPage::renderWeek(Html& h, const std::vector<calendar::Event>& all) const {
  const std::vector<days::Day> week = calendar::weekDays(wallToday(core_), offset_);
  const days::Day first = week.front(), last = week.back();
  // The title names the month once when the week stays inside it, "6 – 12 octobre 2025", else both
  // months, "29 septembre – 5 octobre 2025".
  const std::string title =
      first.month() == last.month()
          ? std::to_string(dayOf(first)) + " – " + std::to_string(dayOf(last)) + " " + monthTitle(last)
          : std::to_string(dayOf(first)) + " " + core_._tkT(kMonthKeys[monthOf(first) - 1], kMonths[monthOf(first) - 1]) +
                " – " + std::to_string(dayOf(last)) + " " + monthTitle(last);
  h.open("section", {{"id", "cal-week"}, {"class", "cal-week"}}).element("h2", {}, title);
  for (const days::Day& d : week) {
    h.open("div", {{"class", d == wallToday(core_) ? "cal-week-day today" : "cal-week-day"}, {"data-date", days::isoDate(d)}})
        .element("h4", {}, longDay(d));
    const auto list = calendar::eventsOn(all, filters_, d);
    for (const calendar::Event* e : list) renderCard(h, *e);
    // A day without events offers staff an add button preset to that date, and others a dash.
    if (list.empty()) {
      if (staff())
        h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-add-open"},
                             {"data-args", args({{"date", days::isoDate(d)}})}}, core_._tkT("prep.addNumber", "+ Ajouter"));
      else
        h.element("span", {}, "—");
    }
    h.close("div");
  }
  h.close("section");
}

void CalendarPage::renderMonth(Html& h, const std::vector<calendar::Event>& all) const {
  const calendar::MonthGrid grid = calendar::monthGrid(wallToday(core_), offset_);
  h.open("section", {{"id", "cal-month"}, {"class", "cal-month"}}).element("h2", {}, monthTitle(grid.first));
  h.open("div", {{"class", "cal-grid"}, {"style", "display:grid;grid-template-columns:repeat(7,minmax(0,1fr));gap:4px"}});
  // Headers are cut to their first three bytes, so "lundi" gives "lun".
  for (int i = 0; i < 7; ++i) h.element("span", {{"class", "cal-grid-weekday"}}, core_._tkT(kWeekdayKeys[i], kWeekdays[i]).substr(0, 3));
  // Blank cells push the 1st under its weekday column, e.g. six blanks when the month starts on a
  // Sunday.
  for (int i = 0; i < grid.leadingBlanks; ++i) h.element("span", {{"class", "cal-cell blank"}}, "");
  for (int n = 0; n < grid.length; ++n) {
    // The n-th cell is the month's first day plus n, so its label is n + 1.
    const days::Day d{chr::sys_days(grid.first) + chr::days(n)};
    const auto list = calendar::eventsOn(all, filters_, d);
    h.open("div", {{"class", d == wallToday(core_) ? "cal-cell today" : "cal-cell"}, {"data-date", days::isoDate(d)},
                   {"data-action", "cal-day"}, {"data-args", args({{"date", days::isoDate(d)}})},
                   {"style", d == wallToday(core_) ? "outline:2px solid #3b82f6" : ""}})
        .element("span", {{"class", "cal-cell-day"}}, std::to_string(n + 1));
    // At most two chips per cell, then a count of the rest: four events give two chips and "+2".
    for (std::size_t i = 0; i < list.size() && i < 2; ++i) {
      const calendar::Event* e = list[i];
      // A time of "19:00" shows as "19h00 ", followed by "Entraîn." or the opponent's first eight
      // bytes.
      std::string chip = e->time.empty() ? "" : e->time.substr(0, 2) + "h" + e->time.substr(3, 2) + " ";
      chip += e->kind == "training" ? core_._tkT("x.3557af4c", "Entraîn.") : e->opponent.substr(0, 8);
      h.element("span", {{"class", "cal-chip"}, {"style", std::string("background:") + calendar::eventColour(e->evType)}}, chip);
    }
    if (list.size() > 2) h.element("span", {{"class", "cal-more"}}, "+" + std::to_string(list.size() - 2));
    h.close("div");
  }
  h.close("div").close("section");
}

}  // namespace troka
