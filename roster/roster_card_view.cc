/*
 * Writes one roster card as an li whose id and data-player-id come from the number, with an
 * optional photo, the number, the name and an optional position. Staff cards add edit, delete and
 * share buttons whose data-args carry the number as JSON.
 */
#include "roster/roster_card_view.h"

#include "base/html.h"
#include "base/json.h"
#include "core/i18n/i18n.h"

namespace troka {

std::string rosterCardId(const std::string& number) { return "roster-card-" + number; }

void renderRosterCard(Html& h, const RosterCard& card, const TROKA_I18N& texts) {
  // The number stays a string in the JSON, e.g. "7" gives {"id":"7"}; the edit and delete handlers
  // parse it back.
  const std::string args = Json({{"id", card.number}}).dump();
  h.open("li", {{"id", rosterCardId(card.number)}, {"class", "roster-card"},
                {"data-player-id", card.number}});
  // The image is written only for a non-empty photo address, with an empty alt.
  if (!card.photo.empty()) h.empty("img", {{"class", "roster-photo"}, {"src", card.photo}, {"alt", ""}});
  h.element("span", {{"class", "roster-number"}}, "#" + card.number)
      .element("span", {{"class", "roster-name"}}, card.name);
  if (!card.position.empty()) h.element("span", {{"class", "roster-position"}}, card.position);
  if (card.staff) {
    h.element("button", {{"class", "btn btn-ghost roster-edit"}, {"data-action", "roster-edit"},
                         {"data-args", args}},
              texts._tkT("x.429cb144", "Éditer"))
        .element("button", {{"class", "btn btn-ghost roster-delete"}, {"data-action", "roster-delete"},
                            {"data-args", args}},
                 texts._tkT("x.1acfc1c7", "Supprimer"))
        .element("button", {{"class", "btn btn-ghost roster-share"}, {"data-action", "sharePlayerCard"},
                            {"data-args", Json({{"playerId", card.number}}).dump()}},
                 texts._tkT("common.share", "Partager"));
  }
  h.close("li");
}

}  // namespace troka
