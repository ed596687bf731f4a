/*
 * Draws the accounts part of the page into an Html builder from the state Accounts holds: the
 * player card, the invitation flow, the club picker's panels or the sign-in card, only one of them
 * per render. render picks the first that applies in a fixed order, and the two private renderers
 * emit forms and buttons whose data-action attributes name the actions the page sends back on
 * submit or click. Every visible text goes through core_._tkT with a key and a French fallback;
 * some fill a {role} placeholder from a Json argument.
 */
#include "base/html.h"
#include "core/accounts/accounts.h"
#include "core/accounts/club_picker.h"
#include "core/accounts/invitation.h"
#include "core/accounts/player_card.h"
#include "core/core.h"

namespace troka {

// The order decides what wins. The player card beats everything. An invitation stage other than
// kNone is drawn even when unlocked. Once unlocked, nothing else is drawn. The club picker's panel
// comes before the sign-in card. When none applies, nothing is emitted.
void Accounts::render(Html& h) const {
  if (playerCard_->visible()) return playerCard_->render(h);
  if (invite_ != InviteStage::kNone) return renderInvitation(h);
  if (unlocked_) return;
  if (clubs_->panelVisible()) return clubs_->render(h);
  if (authVisible_) renderAuthView(h);
}

void Accounts::renderAuthView(Html& h) const {
  // Any authTab_ other than "staff" draws the player tab and form, so an unexpected value falls
  // back to the player sign-in.
  const bool staff = authTab_ == "staff";
  h.open("section", {{"id", "auth-view"}, {"class", "auth-view"}});
  h.open("div", {{"class", "auth-card"}});
  // The back button appears only when authBypassed_ is set; otherwise the card has no way back.
  if (authBypassed_) {
    h.element("button", {{"id", "auth-back"}, {"type", "button"}, {"class", "auth-back"},
                         {"data-action", "trokaAuthBack"}},
              core_._tkT("x.ca5f444e", "← Retour"));
  }
  // An empty brandName shows "TROKA"; a club built from its document has "TROKA · <name>" here.
  h.element("h1", {{"class", "auth-title"}}, core_.CLUB_CONFIG.brandName.empty()
                                                  ? std::string("TROKA")
                                                  : core_.CLUB_CONFIG.brandName);
  h.open("div", {{"class", "auth-tabs"}, {"role", "tablist"}});
  // The two tabs mirror each other: exactly one carries "active" and aria-selected "true". Both
  // send "auth-tab" with data-args naming the tab to switch to.
  h.element("button", {{"id", "auth-tab-staff"}, {"type", "button"}, {"role", "tab"},
                       {"class", staff ? "auth-tab active" : "auth-tab"},
                       {"aria-selected", staff ? "true" : "false"}, {"data-action", "auth-tab"},
                       {"data-args", R"({"tab":"staff"})"}},
            core_._tkT("x.a4730a22", "Staff"));
  h.element("button", {{"id", "auth-tab-player"}, {"type", "button"}, {"role", "tab"},
                       {"class", staff ? "auth-tab" : "auth-tab active"},
                       {"aria-selected", staff ? "false" : "true"}, {"data-action", "auth-tab"},
                       {"data-args", R"({"tab":"player"})"}},
            core_._tkT("x.9d06b59b", "Joueur"));
  h.close("div");

  // The form id and its submit action follow the tab: staff submits verifyCoachLogin, player
  // submits verifyPlayerLogin. These are the same Accounts methods the tests call directly.
  const std::string formId = staff ? "coach-login-form" : "player-login-form";
  h.open("form", {{"id", formId}, {"class", "auth-form"}, Attr::when("novalidate", true),
                  {"data-action", staff ? "verifyCoachLogin" : "verifyPlayerLogin"}});
  h.element("label", {{"for", staff ? "coach-email" : "player-email"}}, core_._tkT("x.0d01e2e8", "E-mail"));
  // Only the staff e-mail field names an action, "auth-staff-email"; the player field is given an
  // empty optional instead.
  h.empty("input", {{"id", staff ? "coach-email" : "player-email"}, {"name", "email"},
                    {"type", "email"}, {"autocomplete", "username"},
                    {"data-action", staff ? "auth-staff-email" : std::optional<std::string_view>()}});
  h.element("label", {{"for", staff ? "coach-password" : "player-password"}},
            core_._tkT("x.94e2f3ee", "Mot de passe"));
  h.empty("input", {{"id", staff ? "coach-password" : "player-password"}, {"name", "password"},
                    {"type", "password"}, {"autocomplete", "current-password"}});
  // The error paragraph is always emitted, so the alert element exists for every render; it is
  // only hidden while formError_ is empty.
  h.element("p", {{"id", "auth-error"}, {"class", "auth-error"}, {"role", "alert"},
                  Attr::when("hidden", formError_.empty())},
            formError_);
  h.element("button", {{"type", "submit"}, {"class", "btn-primary auth-submit"}},
            core_._tkT("auth.login", "Se connecter"));
  h.close("form");
  // The password reset link is offered on the staff tab only.
  if (staff) {
    h.element("button", {{"id", "auth-reset"}, {"type", "button"}, {"class", "auth-link"},
                         {"data-action", "sendPasswordReset"}},
              core_._tkT("x.d95cb56a", "Mot de passe oublié ?"));
  }
  h.close("div");
  h.close("section");
}

// One card whose content follows invite_. Each stage draws its own title, text and buttons, and
// kForm and kCreating share the form.
void Accounts::renderInvitation(Html& h) const {
  h.open("section", {{"id", "invite-view"}, {"class", "auth-view invite-view"}});
  h.open("div", {{"class", "auth-card"}});
  switch (invite_) {
    // render never calls this with kNone, but a direct call shows the same checking message as
    // kChecking.
    case InviteStage::kNone:
    case InviteStage::kChecking:
      h.element("p", {{"id", "invite-checking"}, {"class", "invite-status"}},
                core_._tkT("x.1c29dfc3", "Vérification de l'invitation…"));
      break;
    case InviteStage::kInvalid:
      h.element("h1", {{"class", "auth-title"}}, core_._tkT("x.df01bd89", "Lien invalide"));
      h.element("p", {{"id", "invite-error"}, {"class", "auth-error"}, {"role", "alert"}}, inviteError_);
      h.element("button", {{"type", "button"}, {"class", "btn-secondary"}, {"data-action", "invite-back"}},
                core_._tkT("x.ca5f444e", "← Retour"));
      break;
    case InviteStage::kForm:
    case InviteStage::kCreating: {
      // While kCreating, the submit button is disabled and relabelled, and the local club's back
      // button is disabled too, so a second submit cannot start mid-creation.
      const bool busy = invite_ == InviteStage::kCreating;
      // localClub_ switches between creating a club kept on this computer (club name field,
      // submitLocalClub) and joining through an invitation (role heading, submitAdminSignup).
      if (localClub_) {
        h.element("h1", {{"class", "auth-title"}}, core_._tkT("home.createClub", "Créer mon club"));
        h.element("p", {{"class", "invite-text"}},
                  core_._tkT("x.501b7146",
                             "Votre club et ses données restent sur cet ordinateur. Vous en serez "
                             "l'administrateur."));
      } else {
        // roleLabel gives a key and French text for inviteRole_. The translated label is then
        // substituted into both the heading and the sentence.
        const accounts::Message label = accounts::roleLabel(inviteRole_);
        const std::string role = core_._tkT(label.key, label.french);
        h.element("p", {{"class", "invite-heading"}},
                  core_._tkT("x.caca9611", "Invitation {role}", Json{{"role", role}}));
        h.element("h1", {{"class", "auth-title"}}, core_._tkT("x.828be0d3", "Créer votre compte"));
        h.element("p", {{"class", "invite-text"}},
                  core_._tkT("x.08d2562c", "Vous rejoignez ce club en tant que {role}.", Json{{"role", role}}));
      }
      h.open("form", {{"id", "invite-form"}, {"class", "auth-form"}, Attr::when("novalidate", true),
                      {"data-action", localClub_ ? "submitLocalClub" : "submitAdminSignup"}});
      if (localClub_) {
        h.element("label", {{"for", "invite-club-name"}}, core_._tkT("x.aa40e08a", "Nom du club"));
        // The club name and e-mail are prefilled from localClubName_ and signupEmail_, so a
        // re-render keeps what was typed. Password fields are never prefilled.
        h.empty("input", {{"id", "invite-club-name"}, {"name", "clubName"}, {"type", "text"},
                          {"value", localClubName_}, {"autocomplete", "organization"}});
      }
      h.element("label", {{"for", "invite-email"}}, core_._tkT("x.0d01e2e8", "E-mail"));
      h.empty("input", {{"id", "invite-email"}, {"name", "email"}, {"type", "email"},
                        {"value", signupEmail_}, {"autocomplete", "username"}});
      h.element("label", {{"for", "invite-password"}}, core_._tkT("x.94e2f3ee", "Mot de passe"));
      h.empty("input", {{"id", "invite-password"}, {"name", "password"}, {"type", "password"},
                        {"autocomplete", "new-password"},
                        {"placeholder", core_._tkT("x.e078944d", "Minimum 6 caractères")}});
      h.element("label", {{"for", "invite-confirm"}}, core_._tkT("x.88362d0d", "Confirmer le mot de passe"));
      h.empty("input", {{"id", "invite-confirm"}, {"name", "confirm"}, {"type", "password"},
                        {"autocomplete", "new-password"}});
      // The invitation error uses the same hidden-when-empty paragraph as the sign-in form, shared
      // with the kInvalid stage through inviteError_.
      h.element("p", {{"id", "invite-error"}, {"class", "auth-error"}, {"role", "alert"},
                      Attr::when("hidden", inviteError_.empty())},
                inviteError_);
      h.element("button", {{"id", "invite-submit"}, {"type", "submit"}, {"class", "btn-primary"},
                           Attr::when("disabled", busy)},
                busy       ? core_._tkT("x.1488d01b", "Création en cours…")
                : localClub_ ? core_._tkT("home.createClub", "Créer mon club")
                             : core_._tkT("ui.createAccount", "Créer mon compte"));
      h.close("form");
      // Only the local club form gets a back button; the invitation form has none.
      if (localClub_) {
        h.element("button", {{"id", "invite-back"}, {"type", "button"}, {"class", "auth-link"},
                             {"data-action", "invite-back"}, Attr::when("disabled", busy)},
                  core_._tkT("x.ca5f444e", "← Retour"));
      }
      break;
    }
    // The finished stage shows signupEmail_ as the identifier to sign in with, so it must still
    // hold the address used for the account.
    case InviteStage::kDone:
      h.element("h1", {{"id", "invite-success"}, {"class", "auth-title"}},
                core_._tkT("invite.successTitle", "Votre compte est prêt"));
      h.element("p", {{"class", "invite-text"}},
                core_._tkT("invite.successBody",
                           "Ouvrez l'application TROKA ou l'application web, puis connectez-vous "
                           "avec votre adresse e-mail et votre mot de passe."));
      h.element("p", {{"class", "invite-label"}}, core_._tkT("x.fec060f4", "Votre identifiant"));
      h.element("p", {{"id", "invite-login"}, {"class", "invite-login"}}, signupEmail_);
      h.element("button", {{"id", "invite-open"}, {"type", "button"}, {"class", "btn-primary"},
                           {"data-action", "invite-open-app"}},
                core_._tkT("x.db30c2e1", "Ouvrir mon espace"));
      h.element("p", {{"class", "invite-hint"}},
                core_._tkT("invite.successHint",
                           "Astuce : ouvrez l'application directement plutôt que depuis votre "
                           "messagerie."));
      break;
  }
  h.close("div");
  h.close("section");
}

}  // namespace troka
