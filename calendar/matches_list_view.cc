/*
 * Draws the matches section of the calendar page from the core's planned matches. It first splits
 * them, at the current wall-clock time, into those still upcoming and those past. It then writes
 * the sync button and last-update line, an empty message when there are no matches, one row per
 * upcoming match, and finally the past ones under their own heading. Staff rows add a start button
 * (upcoming only) and a delete button.
 */
#include "base/html.h"
#include "calendar/calendar_page.h"
#include "calendar/planned_matches.h"
#include "core/core.h"
#include "core/i18n/nom.h"
#include "trainings/training_rules.h"
#include "trainings/wall_clock.h"

namespace troka {

void CalendarPage::renderMatchesList(Html& h) const {
  // `ahead` and `behind` hold pointers into `core_.upcomingMatches`, so the list must not change
  // while this renders. Non-object entries, or a list that is not an array, are skipped.
  const std::int64_t now = wallNow(core_);
  std::vector<const Json*> ahead, behind;
  if (core_.upcomingMatches.is_array())
    for (const Json& m : core_.upcomingMatches)
      if (m.is_object()) (calendar::stillUpcoming(m, now) ? ahead : behind).push_back(&m);
  h.open("section", {{"id", "upcoming-matches"}, {"class", "upcoming-matches"}});
  // false selects the matches-list wording of the button.
  federation_.renderButton(h, false);
  federation_.renderLastUpdate(h);
  if (ahead.empty() && behind.empty())
    h.element("p", {{"class", "upcoming-empty"}}, core_._tkT("x.f1537191", "Aucun match planifié."));
  const auto row = [&](const Json& m, bool past) {
    const std::string id = trainings::idText(m);
    // Uses `date`, falling back to `dateStr`, and keeps the first five characters. For example,
    // "12/10/2030" becomes "12/10".
    const std::string date = m.value("date", m.value("dateStr", std::string())).substr(0, 5);
    const std::string time = calendar::plannedTime(m);
    h.open("div", {{"class", past ? "upcoming-row past" : "upcoming-row"}, {"data-match", id},
                   {"style", past ? "opacity:.55" : ""}})
        .element("span", {{"class", "upcoming-date"}}, date + (time.empty() ? "" : " " + time))
        .element("span", {{"class", "upcoming-meta"}},
                 TROKA_NOM::typeLabel(core_.i18n(), m.value("type", std::string())) + " · " +
                     TROKA_NOM::typeLabel(core_.i18n(), m.value("location", std::string())))
        .element("strong", {{"class", "upcoming-opponent"}}, "vs " + m.value("opponent", std::string()));
    // The score is shown only when both sides are numbers; `dump` writes them as plain numbers.
    if (m.value("scoreUs", Json()).is_number() && m.value("scoreOpp", Json()).is_number())
      h.element("span", {{"class", "upcoming-score"}}, m["scoreUs"].dump() + " – " + m["scoreOpp"].dump());
    if (staff()) {
      // A past match can no longer be started but can still be deleted.
      if (!past)
        h.element("button", {{"class", "btn btn-primary"}, {"data-action", "cal-start"},
                             {"data-args", Json{{"id", id}}.dump()}}, core_._tkT("x.6a009498", "Lancer"));
      h.element("button", {{"class", "btn btn-ghost btn-danger"}, {"data-action", "cal-planned-delete"},
                           {"data-args", Json{{"id", id}}.dump()},
                           {"aria-label", core_._tkT("x.9aeca666", "Supprimer du calendrier")}}, "🗑");
    }
    h.close("div");
  };
  // Upcoming matches come first, in their stored order, followed by the past ones under the
  // heading.
  for (const Json* m : ahead) row(*m, false);
  if (!behind.empty()) {
    h.element("h3", {{"class", "upcoming-past-heading"}}, core_._tkT("x.3fd6a232", "Passés (non supprimés)"));
    for (const Json* m : behind) row(*m, true);
  }
  h.close("section");
}

}  // namespace troka
