/*
 * Renders the club picker's current panel into the page's Html. The chooser lists one button per
 * entry, showing the club id in capitals and the role. The no-club panel explains that the account
 * belongs to no club. The configuration-error panel shows an alert. Every panel except kNone ends
 * with the same sign-out button, whose data-action "club-logout" is what the page sends back on a
 * click. A chooser button sends "club-choose" with its club id in data-args.
 */
#include "base/html.h"
#include "core/accounts/club_picker.h"
#include "core/accounts/invitation.h"
#include "core/club/club_text.h"
#include "core/core.h"

namespace troka {
namespace {

// Only the three roles roleLabel knows are translated, through their (key, French) pair. Any other
// role string is shown exactly as stored.
std::string roleText(const Core& core, const std::string& role) {
  if (role == "admin" || role == "coach" || role == "player") {
    const accounts::Message label = accounts::roleLabel(role);
    return core._tkT(label.key, label.french);
  }
  return role;
}

// Each panel uses the same key and text and passes its own style: "auth-link" under the chooser,
// "btn-primary" on the two notice panels.
void signOutButton(const Core& core, Html& h, const char* cls) {
  h.element("button", {{"type", "button"}, {"class", cls}, {"data-action", "club-logout"}},
            core._tkT("x.ea36fa17", "Se déconnecter"));
}

}  // namespace

void ClubPicker::render(Html& h) const {
  switch (panel_) {
    case Panel::kNone:
      return;
    case Panel::kChooser:
      h.open("section", {{"id", "club-chooser"}, {"class", "auth-view club-chooser"}});
      h.open("div", {{"class", "auth-card"}});
      h.element("h1", {{"class", "auth-title"}}, core_._tkT("x.693063a5", "Choisis ton club"));
      h.element(
          "p", {{"class", "invite-text"}},
          core_._tkT("x.3e916b05",
                     "Tu es membre de plusieurs clubs. Sélectionne celui que tu veux ouvrir."));
      h.open("div", {{"class", "club-choices"}});
      // data-args carries the entry's clubId as JSON, e.g. {"clubId":"beta"}; that object is what
      // the "club-choose" handler receives when the button is clicked.
      for (const auto& entry : entries_) {
        h.open("button", {{"type", "button"},
                          {"class", "club-choice"},
                          {"data-action", "club-choose"},
                          {"data-args", Json{{"clubId", entry.clubId}}.dump()}});
        h.element("strong", {{"class", "club-choice-id"}}, club::upperText(entry.clubId));
        h.element("span", {{"class", "club-choice-role"}}, roleText(core_, entry.role));
        h.close("button");
      }
      h.close("div");
      signOutButton(core_, h, "auth-link");
      h.close("div");
      h.close("section");
      return;
    case Panel::kNoClub:
      h.open("section", {{"id", "club-none"}, {"class", "auth-view club-none"}});
      h.open("div", {{"class", "auth-card"}});
      h.element("h1", {{"class", "auth-title"}}, core_._tkT("x.e73bc407", "Aucun club associé"));
      h.element("p", {{"class", "invite-text"}},
                core_._tkT("x.2fbdebe9", "Ton compte n'est rattaché à aucun club TROKA."));
      h.element("p", {{"class", "invite-hint"}},
                core_._tkT("x.0d8db0ea",
                           "Demande à l'administrateur de ton club de t'inviter par email."));
      signOutButton(core_, h, "btn-primary");
      h.close("div");
      h.close("section");
      return;
    case Panel::kConfigError:
      h.open("section", {{"id", "club-config-error"}, {"class", "auth-view club-config-error"}});
      h.open("div", {{"class", "auth-card"}});
      h.element("p", {{"class", "auth-error"}, {"role", "alert"}},
                core_._tkT("x.312fc145", "Erreur de configuration. Réessaie."));
      signOutButton(core_, h, "btn-primary");
      h.close("div");
      h.close("section");
      return;
  }
}

}  // namespace troka
