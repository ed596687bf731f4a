/*
 * Draws the trainings view from the sessions of the season being browsed, split into past and
 * future around today's date. In analysis mode it shows the season selector, a per-session
 * attendance chart for staff and the per-player report; otherwise it shows the selector, a card
 * for today's session when the current season is browsed, a count of upcoming sessions, past
 * sessions grouped by month and the report. The create, roll-call and plan dialogs are drawn on
 * top whenever their optional state is set. Each control carries a data-action name and JSON
 * data-args, the events the page receives back.
 */
#include <algorithm>
#include <map>

#include "base/html.h"
#include "core/core.h"
#include "core/i18n/nom.h"
#include "core/nav/navigation.h"
#include "stats/display.h"
#include "stats/season_model.h"
#include "stats/season_selector_view.h"
#include "trainings/attendance_chart.h"
#include "trainings/gym_list.h"
#include "trainings/trainings_page.h"
#include "trainings/wall_clock.h"

namespace troka {
namespace {

// Serialises a JSON object into the text of a data-args attribute.
std::string args(Json j) { return j.dump(); }

// Reads a string member, giving an empty string when it is missing or holds another type, so
// callers can test and concatenate without checks.
std::string field(const Json& t, const char* name) {
  const auto it = t.find(name);
  return it != t.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Opens the dialog wrapper and its card and leaves both open for the body; every call is paired
// with modalEnd, which closes the two divs.
void modal(Html& h, const char* id, const std::string& title) {
  h.open("div", {{"id", id}, {"class", "troka-modal open"}, {"role", "dialog"}, {"aria-modal", "true"}})
      .open("div", {{"class", "troka-modal-card"}})
      .element("h3", {{"class", "troka-modal-title"}}, title);
}

void modalEnd(Html& h) { h.close("div").close("div"); }

}  // namespace

// Uses the first non-empty of the session's title and theme strings, falling back to the
// translated generic name.
std::string TrainingsPage::title(const Json& t) const {
  for (const char* name : {"title", "theme"})
    if (!field(t, name).empty()) return field(t, name);
  return core_._tkT("ui.training", "Entraînement");
}

void TrainingsPage::render(Html& h, const ViewEntry& entry) const {
  const std::vector<const Json*> sessions = seasonSessions();
  const days::Day today = wallToday(core_);
  std::vector<const Json*> past, future;
  for (const Json* t : sessions) {
    // A session whose day is later than today is future; one held today, or whose day cannot be
    // read, goes to past, so it is listed and counted in the report.
    const auto day = trainings::sessionDay(*t);
    (day && *day > today ? future : past).push_back(t);
  }
  // The selector is built only from the cached archives and the current season's name; the two
  // other inputs are passed empty.
  const Json none = Json::array();
  const stats::SeasonModel seasons(none, core_.cachedArchives, core_.CURRENT_SEASON, none);
  // The analysis route reuses the same past sessions; the chart is drawn only for staff, the
  // report for everyone.
  if (entry.route.mode == "analyse") {
    h.open("div", {{"id", "trainings-page"}, {"class", "trainings-page trainings-analyse"}});
    renderSeasonSelector(h, core_, seasons, season_, "trainings-season", "training-season");
    if (staff()) renderChart(h, past);
    renderReport(h, past);
    h.close("div");
    return;
  }
  h.open("div", {{"id", "trainings-page"}, {"class", "trainings-page"}});
  renderSeasonSelector(h, core_, seasons, season_, "trainings-season", "training-season");
  // Only the current season has a card for today; browsing an archive leaves it out.
  if (browsingCurrent()) renderToday(h, past, future);
  if (!future.empty()) {
    // One upcoming session takes the singular sentence, two or more the plural; none shows
    // nothing.
    const int n = static_cast<int>(future.size());
    h.element("p", {{"class", "trainings-ahead"}},
              n > 1 ? core_._tkT("x.8f3a0980", "{n} séances planifiées à venir — visibles dans le Calendrier", {{"n", n}})
                    : core_._tkT("x.af7c31fd", "{n} séance planifiée à venir — visible dans le Calendrier", {{"n", n}}));
  }
  renderMonths(h, past);
  renderReport(h, past);
  // Dialogs are drawn after the lists, inside the page container, for whichever of the three
  // states is set.
  if (create_) renderCreateDialog(h);
  if (rollCall_) renderRollCall(h);
  if (plan_) renderPlan(h);
  h.close("div");
}

void TrainingsPage::renderToday(Html& h, const std::vector<const Json*>& past,
                                const std::vector<const Json*>& future) const {
  const days::Day today = wallToday(core_);
  // Picks one session to highlight: a past one dated today, the last in list order if several;
  // otherwise the last upcoming one in list order; otherwise the first past one, the label naming
  // which case was chosen.
  const Json* focus = nullptr;
  std::string label;
  for (const Json* t : past)
    if (trainings::sessionDay(*t) == today) focus = t, label = core_._tkT("x.3dbd9a24", "Séance du jour");
  if (!focus && !future.empty()) focus = future.back(), label = core_._tkT("x.2982b4f0", "Prochaine séance");
  if (!focus && !past.empty()) focus = past.front(), label = core_._tkT("x.fdce8cb1", "Dernière séance");
  h.open("section", {{"id", "trainings-today"}, {"class", "trainings-today"}});
  if (!focus) {
    h.element("h3", {}, core_._tkT("x.4f63fd89", "Aucune séance"))
        .element("p", {}, core_._tkT("x.a746243b", "Crée la première séance de la saison pour lancer les présences."));
  } else {
    const std::string id = trainings::idText(*focus);
    // The first ten characters of the date, a full day/month/year such as 12/03/2030.
    std::string line = field(*focus, "date").substr(0, 10);
    // The time span is added only when a start time is stored, and the gym only when one is set.
    if (!field(*focus, "startTime").empty())
      line += " · " + field(*focus, "startTime") + "–" + field(*focus, "endTime");
    if (!field(*focus, "gym").empty()) line += " · " + field(*focus, "gym");
    line += " · " + std::to_string(trainings::sessionDuration(*focus)) + " min · ";
    line += focus->value("hasRollCall", false) ? core_._tkT("x.84f32b78", "Appel fait") : core_._tkT("x.37931bb8", "Appel à faire");
    h.element("h3", {}, label).element("p", {{"class", "trainings-today-line"}}, line);
    h.element("button", {{"class", "btn btn-primary"}, {"data-action", "training-rollcall-open"},
                         {"data-args", args({{"id", id}})}},
              focus->value("hasRollCall", false) ? core_._tkT("x.53c06faf", "Revoir l'appel")
                                                 : core_._tkT("x.68a633df", "Faire l'appel"));
  }
  // Staff see the new-session button even when there is no session to show.
  if (staff())
    h.element("button", {{"id", "training-new"}, {"class", "btn btn-secondary"}, {"data-action", "training-new-open"}},
              core_._tkT("x.fb09271f", "Nouvelle séance"));
  h.close("section");
}

void TrainingsPage::renderMonths(Html& h, const std::vector<const Json*>& past) const {
  h.open("section", {{"id", "trainings-list"}, {"class", "trainings-list"}});
  if (past.empty()) {
    h.element("p", {{"class", "trainings-empty"}}, core_._tkT("x.ba9af9cc", "Aucun entraînement passé."));
    h.close("section");
    return;
  }
  const std::vector<int> numbers = rosterNumbers();
  // Ordered with std::greater, so larger month keys come first and the empty key of undated
  // sessions sorts last, under its own heading.
  std::map<std::string, std::vector<const Json*>, std::greater<>> months;
  for (const Json* t : past) months[trainings::monthKey(*t)].push_back(t);
  for (const auto& [key, list] : months) {
    // The month's average presence is optional; without one the percentage shows a dash in the
    // inherited colour.
    const auto avg = trainings::monthPresence(list, numbers);
    const int n = static_cast<int>(list.size());
    std::string heading = key.empty() ? core_._tkT("x.8d8c8713", "Sans date") : key;
    h.open("div", {{"class", "trainings-month"}, {"data-month", key}})
        .open("header", {{"class", "trainings-month-header"}})
        .element("strong", {}, heading)
        .element("span", {}, core_._tkT("p.sessions", "{n} séances", {{"n", n}}))
        .element("span", {{"class", "trainings-month-presence"},
                          {"style", std::string("color:") + (avg ? trainings::presenceColour(*avg) : "inherit")}},
                 avg ? std::to_string(*avg) + "%" : "—")
        .close("header");
    for (const Json* t : list) {
      const std::string id = trainings::idText(*t);
      // True only when the row is the very object held in the team's own session list, not an
      // archived copy; only such rows give staff the roll-call label and the delete button.
      const bool teamHeld = t == trainings::findTraining(core_.trainingsData, id);
      const trainings::Presence p = trainings::sessionPresence(*t, numbers, {});
      std::string line = field(*t, "startTime") + "–" + field(*t, "endTime");
      if (!field(*t, "gym").empty()) line += " · " + field(*t, "gym");
      // The date cell keeps the first five characters, so 12/03/2030 reads 12/03.
      h.open("div", {{"class", "training-row"}, {"data-training", id}})
          .element("span", {{"class", "training-row-date"}}, field(*t, "date").substr(0, 5))
          .element("span", {{"class", "training-row-title"}}, title(*t))
          .element("span", {{"class", "training-row-line"}}, line);
      // Sessions without attendance show the roll call as still to do.
      if (trainings::hasAttendance(*t)) {
        // The percentage is taken over the whole roster size, 0 when percent gives no value; with
        // 2 present of 3 players the text starts 2/3.
        const int pct = trainings::percent(p.present, static_cast<int>(numbers.size())).value_or(0);
        h.element("span", {{"class", "training-row-presence"}, {"style", std::string("color:") + trainings::presenceColour(pct)}},
                  std::to_string(p.present) + "/" + std::to_string(numbers.size()) + " · " +
                      core_._tkT("x.050f0d7d", "{pct}% présents", {{"pct", pct}}));
      } else {
        h.element("span", {{"class", "training-row-presence"}}, core_._tkT("x.37931bb8", "Appel à faire"));
      }
      // Every row opens the roll call and the plan; whether the dialog is editable depends on the
      // state it opens with.
      h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "training-rollcall-open"},
                           {"data-args", args({{"id", id}})}},
                staff() && teamHeld ? core_._tkT("x.7c53229a", "Appel") : core_._tkT("x.e5cc622f", "Présences"));
      h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "training-plan-open"},
                           {"data-args", args({{"id", id}})}},
                core_._tkT("x.ae2f98a0", "Plan"));
      if (staff() && teamHeld)
        h.element("button", {{"class", "btn btn-ghost btn-danger"}, {"data-action", "training-delete"},
                             {"data-args", args({{"id", id}})}, {"aria-label", core_._tkT("x.1acfc1c7", "Supprimer")}},
                  "🗑");
      h.close("div");
    }
    h.close("div");
  }
  h.close("section");
}

void TrainingsPage::renderReport(Html& h, const std::vector<const Json*>& past) const {
  h.open("section", {{"id", "trainings-report"}, {"class", "trainings-report"}});
  const int n = static_cast<int>(past.size());
  h.element("h3", {}, core_._tkT("x.edf5f843", "Assiduité saison — {n} séances", {{"n", n}}));
  if (past.empty()) {
    h.element("p", {}, core_._tkT("x.15c369a2", "Aucune séance passée pour cette saison."));
    h.close("section");
    return;
  }
  std::map<int, std::string> names;
  // Players reported but absent from the roster get an empty name, since operator[] inserts one.
  for (const Player& p : roster()) names[p.number] = p.name;
  // Unavailability days come with the injuries' records; none are known here yet.
  for (const trainings::AttendanceLine& line : trainings::seasonAttendance(past, rosterNumbers(), nullptr)) {
    const int rate = line.rate();
    // A rate of 80 or more takes the first colour, 50 to 79 the second, anything lower the third;
    // 65 gives the second.
    const char* colour = rate >= 80 ? "#22c55e" : rate >= 50 ? "#eab308" : "#ef4444";
    h.open("div", {{"class", "attendance-line"}, {"data-player", std::to_string(line.player)}})
        .element("span", {{"class", "attendance-name"}}, names[line.player])
        .open("span", {{"class", "attendance-bar"}})
        .element("span", {{"style", "display:inline-block;height:6px;width:" + std::to_string(rate) + "%;background:" + colour}}, "")
        .close("span")
        .element("span", {{"class", "attendance-rate"}}, std::to_string(rate) + "%")
        .element("span", {{"class", "attendance-count"}},
                 std::to_string(line.present + line.late) + "/" + std::to_string(line.counted()));
    if (line.excused > 0)
      h.element("span", {{"class", "attendance-excused"},
                         {"title", core_._tkT("x.effb3874", "Séances non comptabilisées (blessure / suspension / voyage)")}},
                "+" + std::to_string(line.excused));
    h.close("div");
  }
  h.close("section");
}

void TrainingsPage::renderChart(Html& h, const std::vector<const Json*>& past) const {
  // Parallel tables indexed by month minus one, so a labelled point's month must be 1 to 12; the
  // French names are the default texts for the translation keys.
  static const char* const kMonthKeys[] = {"cal.month.1", "cal.month.2", "cal.month.3", "cal.month.4",
                                           "cal.month.5", "cal.month.6", "cal.month.7", "cal.month.8",
                                           "cal.month.9", "cal.month.10", "cal.month.11", "cal.month.12"};
  static const char* const kMonths[] = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet",
                                        "août", "septembre", "octobre", "novembre", "décembre"};
  const trainings::AttendanceChart chart = trainings::attendanceChart(past);
  h.open("section", {{"id", "attendance-chart"}, {"class", "attendance-chart"}});
  if (chart.points.empty()) {
    h.element("p", {}, core_._tkT("x.15c369a2", "Aucune séance passée pour cette saison."));
    h.close("section");
    return;
  }
  // One column of 24 units per session; the height is the roster size, or more when needed.
  int top = static_cast<int>(roster().size());
  // The scale's top is the largest of the roster size, the highest present count and 1, so the
  // divisions below never divide by zero.
  for (const trainings::ChartPoint& p : chart.points) top = std::max(top, p.present);
  top = std::max(top, 1);
  // With 5 sessions the drawing is 120 units wide; bars use 120 units of height and 18 more are
  // left below for the month labels at y 134.
  const int width = static_cast<int>(chart.points.size()) * 24, height = 120;
  // Turns a count into a y coordinate measured from the top; with top 3, a count of 2 gives 120 -
  // 80 = 40.
  const auto y = [&](double v) { return std::to_string(static_cast<int>(height - v * height / top)); };
  h.open("svg", {{"viewBox", "0 0 " + std::to_string(width) + " " + std::to_string(height + 18)},
                 {"class", "attendance-chart-svg"}, {"role", "img"}, {"preserveAspectRatio", "none"}});
  std::string trend;
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const trainings::ChartPoint& p = chart.points[i];
    // Each column starts at i × 24: the bar fills x+4 to x+20 and the trend point sits at its
    // centre, x+12; for i = 2 these are 52 to 68 and 60.
    const int x = static_cast<int>(i) * 24;
    // Sessions with and without a roll call get different fills; each bar's tooltip gives the
    // date, roll-call state and present/available counts.
    h.open("rect", {{"x", std::to_string(x + 4)}, {"y", y(p.present)}, {"width", "16"},
                    {"height", std::to_string(p.present * height / top)},
                    {"fill", p.rollCall ? "#3b82f6" : "#6b7280"}})
        .element("title", {},
                 p.date + " · " + (p.rollCall ? core_._tkT("x.a10b5b4a", "✓ appel fait") : core_._tkT("x.6da7820c", "pas d'appel")) + " — " +
                     core_._tkT("x.0645e721", "{n} présents / {dispo} disponibles", {{"n", p.present}, {"dispo", p.available}}))
        .close("rect");
    trend += (i ? " " : "") + std::to_string(x + 12) + "," + y(p.trend);
    // Only points the chart marks get a label: the month name cut to four bytes, so septembre
    // gives sept, and 15 sept for a mid-month mark.
    if (p.label != trainings::ChartPoint::Label::kNone) {
      std::string label = core_._tkT(kMonthKeys[p.month - 1], kMonths[p.month - 1]).substr(0, 4);
      if (p.label == trainings::ChartPoint::Label::kFifteenth) label = "15 " + label;
      h.element("text", {{"x", std::to_string(x + 2)}, {"y", std::to_string(height + 14)}, {"font-size", "9"},
                         {"fill", "currentColor"}}, label);
    }
  }
  h.empty("polyline", {{"points", trend}, {"fill", "none"}, {"stroke", "#f59e0b"}, {"stroke-width", "2"}});
  h.close("svg");
  h.element("p", {{"class", "attendance-chart-legend"}}, core_._tkT("x.023de5de", "Tendance (3 séances)"));
  // When attendanceChart gives no average, a message saying no roll call was saved replaces the
  // figure; otherwise the average is written with one decimal.
  h.element("p", {{"id", "attendance-average"}, {"class", "attendance-average"}},
            chart.average
                ? core_._tkT("x.6096cf13", "Moyenne : {avg} présents / séance ({n} séances avec appel)",
                             {{"avg", stats::formatOneDecimal(*chart.average)},
                              {"n", chart.withRollCall}})
                : core_._tkT("x.73797cbf", "Aucune séance avec appel enregistré"));
  h.close("section");
}

void TrainingsPage::renderCreateDialog(Html& h) const {
  modal(h, "training-new-modal", core_._tkT("x.fb09271f", "Nouvelle séance"));
  // Inputs are refilled from the create state, so after a refused submit the typed values stay on
  // screen; the field names are those the training-create event carries.
  h.open("form", {{"id", "training-new-form"}, {"data-action", "training-create"}})
      .element("label", {}, core_._tkT("common.date", "Date"))
      .empty("input", {{"type", "date"}, {"name", "date"}, {"value", create_->date}})
      .element("label", {}, core_._tkT("x.f0955314", "Début"))
      .empty("input", {{"type", "time"}, {"name", "startTime"}, {"value", create_->startTime}})
      .element("label", {}, core_._tkT("x.4251065f", "Fin"))
      .empty("input", {{"type", "time"}, {"name", "endTime"}, {"value", create_->endTime}})
      .element("label", {}, core_._tkT("x.57468a75", "Gymnase"));
  // The gym field is drawn by the gym list under the name gym.
  gyms_.renderField(h, "gym", create_->gym);
  if (!create_->error.empty()) h.element("p", {{"class", "form-error"}, {"role", "alert"}}, create_->error);
  h.element("button", {{"type", "submit"}, {"class", "btn btn-primary"}}, core_._tkT("x.1a686172", "Créer"))
      .element("button", {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "training-new-cancel"}},
               core_._tkT("common.cancel", "Annuler"))
      .close("form");
  modalEnd(h);
}

void TrainingsPage::renderRollCall(Html& h) const {
  const Json* t = findSession(rollCall_->id);
  // If the id no longer finds a session, nothing is drawn.
  if (!t) return;
  const std::string date = field(*t, "date").substr(0, 10);
  const bool edit = rollCall_->editable;
  modal(h, "attendance-modal", edit ? core_._tkT("x.609dadc3", "Appel du {date}", {{"date", date}})
                                       : core_._tkT("x.cd525777", "Présences du {date}", {{"date", date}}));
  for (const Player& p : roster()) {
    const auto it = rollCall_->statuses.find(p.number);
    // A player with no recorded status is shown as present.
    const trainings::Status current = it == rollCall_->statuses.end() ? trainings::Status::kPresent : it->second;
    h.open("div", {{"class", "rollcall-row"}, {"data-player", std::to_string(p.number)}})
        .element("span", {{"class", "rollcall-name"}}, "#" + std::to_string(p.number) + " " + p.name);
    for (trainings::Status s : trainings::kStatuses) {
      const std::string word = trainings::statusWord(s);
      const std::string cls = std::string("btn rollcall-status") + (s == current ? " active" : "");
      // Editable: one toggle per status with the current one pressed; read-only: only the current
      // status, as plain text.
      if (edit) {
        h.element("button", {{"class", cls}, {"data-action", "training-status"}, {"aria-pressed", s == current ? "true" : "false"},
                             {"data-args", args({{"player", std::to_string(p.number)}, {"status", word}})}},
                  TROKA_NOM::statusLabel(core_.i18n(), word));
      } else if (s == current) {
        h.element("span", {{"class", cls}}, TROKA_NOM::statusLabel(core_.i18n(), word));
      }
    }
    h.close("div");
  }
  // Only an editable roll call has a save button; the close button is always there.
  if (edit)
    h.element("button", {{"id", "attendance-save"}, {"class", "btn btn-primary"}, {"data-action", "training-rollcall-save"}},
              core_._tkT("x.01f9e91c", "Enregistrer l'appel"));
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "training-rollcall-close"}}, core_._tkT("common.close", "Fermer"));
  modalEnd(h);
}

void TrainingsPage::renderPlan(Html& h) const {
  const Json* t = findSession(plan_->id);
  // As with the roll call, a stale id draws nothing.
  if (!t) return;
  const trainings::Plan& plan = plan_->plan;
  const bool edit = plan_->editable;
  modal(h, "training-plan-modal", core_._tkT("x.48c41353", "Séance du {date}", {{"date", field(*t, "date").substr(0, 10)}}));
  h.element("span", {{"class", "badge"}}, edit ? core_._tkT("x.b8056d29", "Édition") : core_._tkT("x.3bdb363e", "Lecture"));
  // The empty-plan message is only for read-only plans; while editing, a hint to pick themes
  // appears instead when there are no themes and no blocks.
  if (!edit && plan.themes.empty() && plan.blocks.empty() && plan.notes.empty()) {
    h.element("p", {}, core_._tkT("x.b4acffdb", "Aucun plan de séance défini pour cette séance."));
  }
  h.open("div", {{"class", "plan-themes"}});
  for (const trainings::Theme& theme : trainings::trainingThemes()) {
    const bool on = std::find(plan.themes.begin(), plan.themes.end(), theme.id) != plan.themes.end();
    // Read-only plans list only the chosen themes, as chips.
    if (!edit && !on) continue;
    const std::string label = std::string(theme.icon) + " " + core_._tkT(theme.labelKey, theme.label);
    const std::string style = std::string("border-color:") + theme.colour;
    if (edit)
      h.element("button", {{"class", on ? "btn plan-theme active" : "btn plan-theme"}, {"style", style},
                           {"aria-pressed", on ? "true" : "false"}, {"data-action", "training-plan-theme"},
                           {"data-args", args({{"theme", theme.id}})}},
                label);
    else
      h.element("span", {{"class", "chip plan-theme active"}, {"style", style}}, label);
  }
  h.close("div");
  const auto start = trainings::sessionStart(*t);
  const trainings::Timeline tl = trainings::timeline(plan, start);
  // With a start time the header reads start — used/planned min — start plus the minutes used, so
  // 100 minutes from 18:00 on a 90-minute session ends at 19:40; without one only the minute
  // counts show.
  std::string header = start ? days::clockText(*start) + " — " + std::to_string(tl.used) + "/" + std::to_string(tl.planned) +
                                   " min — " + days::clockText(*start + tl.used)
                             : core_._tkT("x.69c6ec69", "{used} / {planned} min utilisées", {{"used", tl.used}, {"planned", tl.planned}});
  // overrun() gives the minutes beyond the plan, 10 in that example; any non-zero value turns the
  // header red and adds the alert.
  h.element("p", {{"id", "plan-timeline-header"}, {"class", tl.overrun() ? "plan-header over" : "plan-header"},
                  {"style", tl.overrun() ? "color:#ef4444" : ""}},
            header);
  if (tl.overrun())
    h.element("p", {{"class", "plan-overrun"}, {"role", "alert"}},
              core_._tkT("x.3bf01029", "Dépassement de {n} min sur la durée prévue", {{"n", tl.overrun()}}));
  if (plan.themes.empty() && plan.blocks.empty() && edit)
    h.element("p", {}, core_._tkT("x.e563a6cb", "Sélectionne des thèmes pour construire ta séance"));
  // While editing, a block dropped on another takes its place (the page sends both block ids).
  h.open("ol", {{"id", "plan-blocks"}, {"class", "plan-blocks"}, {"data-drop-action", edit ? "training-plan-drop" : std::optional<std::string_view>()}});
  for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
    const trainings::Block& b = plan.blocks[i];
    const trainings::Theme* theme = trainings::findTheme(b.themeId);
    const std::string index = std::to_string(i);
    // The drag key, like the list's drop action, is written only while editing, so a read-only
    // plan offers nothing to drag.
    h.open("li", {{"class", "plan-block"}, {"data-block", b.id}, {"data-drag-key", edit ? b.id : std::optional<std::string_view>()},
                  {"style", std::string("border-left:4px solid ") + (theme ? theme->colour : "#888")}});
    if (edit)
      h.element("span", {{"class", "plan-block-grip"}, {"data-drag-handle", ""}, {"draggable", "true"},
                         {"title", core_._tkT("x.e8ecfed3", "Glisser pour déplacer le bloc")}}, "⠿");
    // slots is indexed in step with blocks, giving each block its from–to times.
    h.element("span", {{"class", "plan-block-time"}}, tl.slots[i].from + " – " + tl.slots[i].to);
    if (edit) {
      // The theme list offers only the plan's chosen themes; a block whose theme is not among them
      // has no selected option.
      h.open("select", {{"data-action", "training-plan-block"}, {"data-args", args({{"i", index}, {"field", "theme"}})}});
      for (const std::string& id : plan.themes) {
        const trainings::Theme* th = trainings::findTheme(id);
        h.open("option", {{"value", id}, Attr::when("selected", id == b.themeId)}).text(th ? core_._tkT(th->labelKey, th->label) : id).close("option");
      }
      h.close("select");
      // Name, duration and theme edits each send the block index and the field changed.
      h.empty("input", {{"type", "text"}, {"maxlength", "120"}, {"value", b.name}, {"data-action", "training-plan-block"},
                        {"data-args", args({{"i", index}, {"field", "name"}})}});
      h.empty("input", {{"type", "number"}, {"min", "5"}, {"value", std::to_string(b.duration)}, {"data-action", "training-plan-block"},
                        {"data-args", args({{"i", index}, {"field", "duration"}})}});
      // The first block has no move-up button; every other one moves to the index above.
      if (i > 0)
        h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "training-plan-move"},
                             {"data-args", args({{"i", index}, {"to", std::to_string(i - 1)}})}}, "↑");
      h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "training-plan-insert"}, {"data-args", args({{"i", index}})}}, "+")
          .element("button", {{"class", "btn btn-ghost btn-danger"}, {"data-action", "training-plan-remove"}, {"data-args", args({{"i", index}})}}, "✕");
    } else {
      // Read-only blocks show theme, optional name and duration on one line, falling back to the
      // raw theme id when no known theme matches.
      h.element("span", {}, (theme ? core_._tkT(theme->labelKey, theme->label) : b.themeId) + (b.name.empty() ? "" : " · " + b.name) +
                                " · " + std::to_string(b.duration) + " min");
    }
    h.close("li");
  }
  h.close("ol");
  // Add, plan duration, notes and save exist only while editing; read-only plans show their notes
  // only when there are some.
  if (edit) {
    h.element("button", {{"id", "plan-add-block"}, {"class", "btn btn-secondary"}, {"data-action", "training-plan-add"}},
              core_._tkT("x.5cc56b9a", "Ajouter un bloc"));
    h.element("label", {}, core_._tkT("h.d46c1138", "Durée (min)"))
        .empty("input", {{"type", "number"}, {"value", std::to_string(plan.duration)}, {"data-action", "training-plan-field"},
                         {"data-args", args({{"field", "duration"}})}});
    h.open("textarea", {{"data-action", "training-plan-field"}, {"data-args", args({{"field", "notes"}})}, {"maxlength", "2000"}})
        .text(plan.notes)
        .close("textarea");
    h.element("button", {{"id", "plan-save"}, {"class", "btn btn-primary"}, {"data-action", "training-plan-save"}},
              core_._tkT("x.f7c8bcd8", "Enregistrer"));
  } else if (!plan.notes.empty()) {
    h.element("p", {{"class", "plan-notes"}}, plan.notes);
  }
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "training-plan-close"}}, core_._tkT("common.close", "Fermer"));
  modalEnd(h);
}

}  // namespace troka
