/*
 * Renders the calendar page's modal dialogs into an Html builder: the day sheet, event details,
 * the training/match add form, the convocation form and the season-plan form. Each render method
 * wraps its content in modal/modalEnd, reads one piece of the page's dialog state (daySheet_,
 * event_, add_, convocation_, seasonPlan_) together with the core's role, roster and upcoming
 * matches, and wires buttons to named data-action handlers whose data-args carry JSON. Every label
 * goes through core_._tkT with a key and a French fallback. The methods dereference their dialog
 * state without checking it, so each one must only be called while that state is set.
 */
#include <algorithm>

#include "base/html.h"
#include "calendar/calendar_page.h"
#include "calendar/planned_matches.h"
#include "core/core.h"
#include "core/i18n/nom.h"
#include "roster/roster_query.h"
#include "trainings/gym_list.h"
#include "trainings/wall_clock.h"

namespace troka {
namespace {

// Serialises the arguments to the JSON text placed in data-args attributes.
std::string args(Json j) { return j.dump(); }

// Opens two divs that only modalEnd closes, so every modal call needs a matching modalEnd. Each
// early return below happens before modal is called, which keeps the markup balanced.
void modal(Html& h, const char* id, const std::string& title) {
  h.open("div", {{"id", id}, {"class", "troka-modal open"}, {"role", "dialog"}, {"aria-modal", "true"}})
      .open("div", {{"class", "troka-modal-card"}})
      .element("h3", {{"class", "troka-modal-title"}}, title);
}

void modalEnd(Html& h) { h.close("div").close("div"); }

// An empty error renders nothing.
void errorLine(Html& h, const std::string& error) {
  if (!error.empty()) h.element("p", {{"class", "form-error"}, {"role", "alert"}}, error);
}

}  // namespace

// Uses the GymList subsystem's field when it is installed, otherwise a plain text input capped at
// 80 characters.
void CalendarPage::gymField(Html& h, const std::string& field, const std::string& value) const {
  if (const GymList* gyms = core_.find<GymList>()) return gyms->renderField(h, field, value);
  h.empty("input", {{"type", "text"}, {"name", field}, {"maxlength", "80"}, {"value", value}});
}

// Shown only to a logged-in player whose number is convened. The player's name comes from
// RosterQuery when available and stays empty otherwise.
void CalendarPage::renderAnswerButtons(Html& h, const calendar::Convocation& c) const {
  if (core_.currentUserRole != "player" || !core_.loggedInPlayerId || !calendar::convened(c, *core_.loggedInPlayerId))
    return;
  std::string name;
  if (const RosterQuery* q = core_.find<RosterQuery>())
    if (const auto p = q->player(*core_.loggedInPlayerId)) name = p->name;
  const auto answer = calendar::answerOf(c, {*core_.loggedInPlayerId, name});
  h.open("div", {{"class", "cal-convocation-answer"}, {"data-convocation", c.id}})
      .element("span", {}, core_._tkT("x.0ddf3ab8", "Tu es convoqué :"));
  // With no recorded answer, answer matches neither true nor false, so both buttons render
  // unpressed.
  h.element("button", {{"class", answer == true ? "btn btn-success active" : "btn btn-success"}, {"data-action", "cal-answer"},
                       {"aria-pressed", answer == true ? "true" : "false"},
                       {"data-args", args({{"id", c.id}, {"answer", "present"}})}},
            core_._tkT("training.present", "Présent"))
      .element("button", {{"class", answer == false ? "btn btn-danger active" : "btn btn-danger"}, {"data-action", "cal-answer"},
                          {"aria-pressed", answer == false ? "true" : "false"},
                          {"data-args", args({{"id", c.id}, {"answer", "absent"}})}},
               core_._tkT("training.absent", "Absent"))
      .close("div");
}

void CalendarPage::renderDaySheet(Html& h, const std::vector<calendar::Event>& all) const {
  // daySheet_ holds an ISO date. If it cannot be parsed, nothing is drawn at all.
  const auto day = days::readIsoDate(*daySheet_);
  if (!day) return;
  // The title puts the relative label before the long date only when that label is not empty.
  modal(h, "cal-day-sheet", relativeLabel(*day).empty() ? longDay(*day) : relativeLabel(*day) + " · " + longDay(*day));
  // Only events that pass the page's current filters are listed.
  const auto list = calendar::eventsOn(all, filters_, *day);
  if (list.empty()) h.element("p", {}, core_._tkT("x.ff0a6008", "Aucun événement ce jour."));
  for (const calendar::Event* e : list) renderCard(h, *e);
  // Staff get an add button whose data-args carry the sheet's date, so the add form can start on
  // that day.
  if (staff())
    h.element("button", {{"class", "btn btn-primary"}, {"data-action", "cal-add-open"}, {"data-args", args({{"date", *daySheet_}})}},
              core_._tkT("x.af7d072f", "Ajouter un événement"));
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-day-close"}}, core_._tkT("common.close", "Fermer"));
  modalEnd(h);
}

void CalendarPage::renderEventDialog(Html& h, const std::vector<calendar::Event>& all) const {
  // An event matches only when both its kind and its id agree. If none matches, nothing is drawn.
  const auto it = std::find_if(all.begin(), all.end(),
                               [&](const calendar::Event& e) { return e.kind == event_->kind && e.id == event_->id; });
  if (it == all.end()) return;
  const calendar::Event& e = *it;
  const bool training = e.kind == "training";
  const bool planned = e.evType == "upcoming";
  // Only planned matches can be past: those whose start is before the wall clock and that were
  // never played.
  const bool past = planned && calendar::pastUnplayed(e.source, wallNow(core_));
  modal(h, "cal-event-modal", training ? core_._tkT("ui.training", "Entraînement") : "vs " + e.opponent);
  // The checks run in order (training, past, upcoming, win), and any other evType falls through to
  // the loss label.
  std::string badge = training ? core_._tkT("ui.training", "Entraînement")
                      : past   ? core_._tkT("x.59717bb1", "Match passé")
                      : planned ? core_._tkT("x.fda0dcb6", "Match à venir")
                      : e.evType == "win" ? core_._tkT("common.win", "Victoire")
                                          : core_._tkT("common.loss", "Défaite");
  h.element("span", {{"class", "badge"}, {"style", std::string("background:") + calendar::eventColour(e.evType)}}, badge);
  if (past) h.element("p", {}, core_._tkT("x.25a373b7", "Match passé — non joué"));
  // The end time is added only after a start time. For example, time "18:00" with endTime "19:30"
  // gives "… · 18:00 – 19:30", while an end time without a start is not shown.
  h.element("p", {{"class", "cal-event-date"}}, longDay(e.date) + (e.time.empty() ? "" : " · " + e.time + (e.endTime.empty() ? "" : " – " + e.endTime)));
  if (!training) {
    if (!planned) {
      // A score that is not a number is shown as "?".
      h.element("p", {{"class", "cal-event-score"}}, (e.scoreUs.is_number() ? e.scoreUs.dump() : "?") + " – " +
                                                         (e.scoreOpp.is_number() ? e.scoreOpp.dump() : "?"));
      h.element("button", {{"class", "btn btn-secondary"}, {"data-action", "match-view"}, {"data-args", args({{"id", e.id}})}},
                core_._tkT("x.21f2c65d", "Voir les détails"));
    }
    h.element("p", {}, TROKA_NOM::typeLabel(core_.i18n(), e.type) + " · " + TROKA_NOM::typeLabel(core_.i18n(), e.location));
  } else if (!e.gym.empty()) {
    h.element("p", {}, e.gym);
  }
  if (planned) {
    const calendar::Convocation* c = convocationOf(e);
    if (c) {
      const std::vector<calendar::Player> roster = rosterPlayers();
      const calendar::Counts n = calendar::countAnswers(*c, roster);
      h.element("p", {{"class", "cal-convocation-count"}},
                core_._tkT("x.ab81f56c", "{n}/{total} réponses", {{"n", n.answered}, {"total", n.total}}));
      if (staff()) {
        h.open("ul", {{"id", "cal-convocation-replies"}, {"class", "cal-convocation-replies"}});
        for (const calendar::Player& p : roster) {
          // An empty joueurIds list skips every player, so the reply list stays empty whatever
          // convened returns.
          if (!calendar::convened(*c, p.number) || c->joueurIds.empty()) continue;
          const auto a = calendar::answerOf(*c, p);
          // data-answer is "present", "absent" or "none".
          h.element("li", {{"data-player", std::to_string(p.number)}, {"data-answer", a ? (*a ? "present" : "absent") : "none"}},
                    "#" + std::to_string(p.number) + " " + p.name + " — " +
                        (a ? (*a ? core_._tkT("training.present", "Présent") : core_._tkT("training.absent", "Absent"))
                           : core_._tkT("x.0c3c50a2", "sans réponse")));
        }
        h.close("ul");
      }
      renderAnswerButtons(h, *c);
    }
    // Staff see these buttons only for planned matches not yet past. When a convocation already
    // exists, the label offers to send a new one.
    if (staff() && !past)
      h.element("button", {{"id", "cal-convoc-open"}, {"class", "btn btn-secondary"}, {"data-action", "cal-convoc-open"},
                           {"data-args", args({{"id", e.id}})}},
                c ? core_._tkT("x.2c77e9ff", "Envoyer une nouvelle convocation") : core_._tkT("x.377d4765", "Envoyer la convocation"));
    if (staff() && !past)
      h.element("button", {{"id", "cal-start"}, {"class", "btn btn-primary"}, {"data-action", "cal-start"},
                           {"data-args", args({{"id", e.id}})}},
                core_._tkT("x.c371426a", "Lancer le match"));
  }
  if (training) {
    h.element("button", {{"class", "btn btn-secondary"}, {"data-action", "cal-training-open"},
                         {"data-args", args({{"id", e.id}, {"mode", "read"}})}}, core_._tkT("x.dd0da7fe", "Voir le plan de séance"));
    if (staff()) {
      h.element("button", {{"class", "btn btn-secondary"}, {"data-action", "cal-training-open"},
                           {"data-args", args({{"id", e.id}, {"mode", "edit"}})}}, core_._tkT("x.4f77103b", "Planifier séance"))
          .element("button", {{"id", "cal-rollcall"}, {"class", "btn btn-primary"}, {"data-action", "cal-training-open"},
                              {"data-args", args({{"id", e.id}, {"mode", "rollcall"}})}}, core_._tkT("x.68a633df", "Faire l'appel"));
    }
  }
  // Delete is offered for trainings and planned matches, never for matches already played.
  if (staff() && (training || planned))
    h.element("button", {{"class", "btn btn-ghost btn-danger"}, {"data-action", "cal-event-delete"}}, core_._tkT("x.1acfc1c7", "Supprimer"));
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-event-close"}}, core_._tkT("common.close", "Fermer"));
  modalEnd(h);
}

// add_->match switches the dialog between the training form and the match form.
void CalendarPage::renderAddDialog(Html& h) const {
  modal(h, "cal-add-modal", add_->match ? core_._tkT("x.724aed6c", "Planifier un match") : core_._tkT("x.af7d072f", "Ajouter un événement"));
  if (!add_->match) {
    // Each training input fires cal-add-field with its field name in data-args.
    h.open("form", {{"id", "cal-add-form"}, {"data-action", "cal-add-training"}})
        .element("label", {}, core_._tkT("common.date", "Date"))
        .empty("input", {{"type", "date"}, {"name", "date"}, {"value", add_->date}, {"data-action", "cal-add-field"}, {"data-args", args({{"field", "date"}})}})
        .element("label", {}, core_._tkT("x.f0955314", "Début"))
        .empty("input", {{"type", "time"}, {"name", "startTime"}, {"value", add_->startTime}, {"data-action", "cal-add-field"}, {"data-args", args({{"field", "startTime"}})}})
        .element("label", {}, core_._tkT("x.4251065f", "Fin"))
        .empty("input", {{"type", "time"}, {"name", "endTime"}, {"value", add_->endTime}, {"data-action", "cal-add-field"}, {"data-args", args({{"field", "endTime"}})}})
        .element("label", {}, core_._tkT("x.57468a75", "Gymnase"));
    gymField(h, "gym", add_->gym);
    errorLine(h, add_->error);
    // The match-step button has type "button", so pressing it fires its own action instead of
    // submitting the training form.
    h.element("button", {{"id", "cal-add-training"}, {"type", "submit"}, {"class", "btn btn-primary"}},
              core_._tkT("x.dc897ab5", "Ajouter un entraînement"))
        .element("button", {{"id", "cal-add-match"}, {"type", "button"}, {"class", "btn btn-secondary"},
                            {"data-action", "cal-add-match-step"}},
                 core_._tkT("x.724aed6c", "Planifier un match"))
        .close("form");
  } else {
    // These inputs have no per-field action, so their values travel only with the cal-save-match
    // submit.
    h.open("form", {{"id", "cal-match-form"}, {"data-action", "cal-save-match"}})
        .element("label", {}, core_._tkT("common.date", "Date"))
        .empty("input", {{"type", "date"}, {"name", "date"}, {"value", add_->date}})
        .element("label", {}, core_._tkT("x.faab968a", "Adversaire"))
        .empty("input", {{"type", "text"}, {"name", "opponent"}, {"maxlength", "80"}, {"value", add_->opponent}})
        .element("label", {}, core_._tkT("common.time", "Heure"))
        .empty("input", {{"type", "time"}, {"name", "time"}, {"value", add_->time}})
        .element("label", {}, core_._tkT("prep.location", "Lieu"))
        .open("select", {{"name", "location"}});
    // An option is preselected when it equals add_->location, and its label is translated through
    // typeLabel.
    for (const char* loc : calendar::kLocations)
      h.open("option", {{"value", loc}, Attr::when("selected", add_->location == loc)}).text(TROKA_NOM::typeLabel(core_.i18n(), loc)).close("option");
    h.close("select").element("label", {}, core_._tkT("x.3deb7456", "Type")).open("select", {{"name", "type"}});
    for (const char* type : calendar::kMatchTypes)
      h.open("option", {{"value", type}, Attr::when("selected", add_->type == type)}).text(TROKA_NOM::typeLabel(core_.i18n(), type)).close("option");
    h.close("select");
    errorLine(h, add_->error);
    h.element("button", {{"id", "cal-save-match"}, {"type", "submit"}, {"class", "btn btn-primary"}}, core_._tkT("x.8c5db08a", "Planifier"))
        .close("form");
  }
  // The cancel button sits outside both forms, so it is drawn in either mode.
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-add-close"}}, core_._tkT("common.cancel", "Annuler"));
  modalEnd(h);
}

void CalendarPage::renderConvocationDialog(Html& h) const {
  // Nothing is drawn when the match is no longer among the core's upcoming matches.
  const Json* match = calendar::findPlanned(core_.upcomingMatches, convocation_->matchId);
  if (!match) return;
  const std::string opponent = match->value("opponent", std::string());
  modal(h, "convocation-modal", core_._tkT("x.84899822", "Convocation") + " — vs " + opponent + " · " + match->value("date", std::string()));
  std::string preset;
  // Builds the datetime-local value "date T time" from the planned start, defaulting the time to
  // "00:00". Without a start the input is left blank.
  if (const auto start = calendar::plannedStart(*match)) {
    const std::string time = calendar::plannedTime(*match);
    preset = days::isoDate(days::dayOf(*start)) + "T" + (time.empty() ? "00:00" : time);
  }
  h.element("p", {}, TROKA_NOM::typeLabel(core_.i18n(), match->value("location", std::string())) + " · " +
                         TROKA_NOM::typeLabel(core_.i18n(), match->value("type", std::string("Match"))));
  h.open("form", {{"id", "convocation-form"}, {"data-action", "cal-convoc-send"}})
      .element("label", {}, core_._tkT("prep.dateTime", "Date et heure"))
      .empty("input", {{"type", "datetime-local"}, {"name", "datetime"}, {"value", preset}})
      .element("label", {}, core_._tkT("x.59342b57", "Rendez-vous"))
      .empty("input", {{"type", "text"}, {"name", "rdv"}, {"maxlength", "300"}})
      .element("label", {}, core_._tkT("x.3fe59428", "Consignes"))
      .open("textarea", {{"name", "consignes"}, {"maxlength", "2000"}})
      .close("textarea");
  h.open("fieldset", {{"id", "convocation-players"}, {"class", "convocation-players"}});
  std::vector<RosterPlayer> players;
  if (const RosterQuery* q = core_.find<RosterQuery>()) players = q->players();
  // Players are sorted by name, and each checkbox, named p_ plus the player's number, starts
  // ticked, so every player is included unless unticked.
  std::sort(players.begin(), players.end(), [](const RosterPlayer& a, const RosterPlayer& b) { return a.name < b.name; });
  for (const RosterPlayer& p : players) {
    h.open("label", {{"class", "convocation-player"}})
        .empty("input", {{"type", "checkbox"}, {"name", "p_" + std::to_string(p.number)}, {"checked", "checked"}})
        .text("#" + std::to_string(p.number) + " " + (p.firstName.empty() ? p.name : p.firstName))
        .close("label");
  }
  h.close("fieldset");
  errorLine(h, convocation_->error);
  h.element("button", {{"id", "convocation-send"}, {"type", "submit"}, {"class", "btn btn-primary"}},
            core_._tkT("x.377d4765", "Envoyer la convocation"))
      .close("form")
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-convoc-close"}}, core_._tkT("common.cancel", "Annuler"));
  modalEnd(h);
}

void CalendarPage::renderSeasonPlanDialog(Html& h) const {
  modal(h, "cal-plan-modal", core_._tkT("x.d4ddc368", "Planifier la saison"));
  h.open("form", {{"id", "cal-plan-form"}, {"data-action", "cal-plan-run"}})
      .element("label", {}, core_._tkT("x.84814985", "Du"))
      .empty("input", {{"type", "date"}, {"name", "start"}})
      .element("label", {}, core_._tkT("x.7a1732d5", "Au"))
      .empty("input", {{"type", "date"}, {"name", "end"}});
  const char* const keys[] = {"cal.weekday.1", "cal.weekday.2", "cal.weekday.3", "cal.weekday.4",
                              "cal.weekday.5", "cal.weekday.6", "cal.weekday.7"};
  const char* const names[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
  // Checkboxes d0 to d6 pair each index with keys[d] and names[d], running from the Monday
  // fallback to the Sunday fallback.
  for (int d = 0; d < 7; ++d)
    h.open("label", {}).empty("input", {{"type", "checkbox"}, {"name", "d" + std::to_string(d)}}).text(core_._tkT(keys[d], names[d])).close("label");
  h.element("label", {}, core_._tkT("x.f0955314", "Début"))
      .empty("input", {{"type", "time"}, {"name", "startTime"}})
      .element("label", {}, core_._tkT("x.4251065f", "Fin"))
      .empty("input", {{"type", "time"}, {"name", "endTime"}})
      .element("label", {}, core_._tkT("x.57468a75", "Gymnase"));
  // Unlike the add form, nothing here is prefilled: the dates, times and gym all start empty.
  gymField(h, "gym", "");
  errorLine(h, seasonPlan_->error);
  h.element("button", {{"type", "submit"}, {"class", "btn btn-primary"}}, core_._tkT("x.bd221c07", "Générer"))
      .close("form")
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "cal-plan-close"}}, core_._tkT("common.cancel", "Annuler"));
  modalEnd(h);
}

}  // namespace troka
