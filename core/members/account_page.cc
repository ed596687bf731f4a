#include "core/members/account_page.h"

#include <algorithm>
#include <cctype>

#include "base/html.h"
#include "core/accounts/accounts.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/page_protocol.h"
#include "core/settings/settings_home.h"

namespace troka {
namespace {

std::string upperTrimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A whole number typed in a field within [lo, hi], else "".
std::string boundedNumber(const std::string& typed, int lo, int hi) {
  if (typed.empty() || typed.size() > 3 || !std::all_of(typed.begin(), typed.end(), [](unsigned char c) { return std::isdigit(c); }))
    return "";
  const int n = std::stoi(typed);
  return n >= lo && n <= hi ? std::to_string(n) : "";
}

}  // namespace

AccountPage::AccountPage(Core& core) : core_(core) {
  core_.settingsHome().setAccountSection([this](Html& h) { render(h); });
  core_.onAction("account-field", [this](const PageEvent& e) {
    const std::string field = e.arg("field"), value = e.arg("value").substr(0, 80);
    if (field == "displayName") displayName_ = value;
    else if (field == "age") age_ = value;
    else if (field == "position") position_ = value.substr(0, 30);
    else if (field == "height") height_ = value;
    else if (field == "weight") weight_ = value;
    else if (field == "password") password_ = value;
    else if (field == "confirm") confirm_ = value;
  });
  core_.onAction("account-save", [this](const PageEvent&) { saveProfile(); });
  core_.onAction("account-password", [this](const PageEvent&) { changePassword(); });
  core_.onAction("account-delete", [this](const PageEvent&) { requestDeletion(); });
}

void AccountPage::saveProfile() {
  Cloud* cloud = core_.cloud();
  if (!cloud || !cloud->currentUser()) {
    error_ = core_._tkT("acc.notSignedIn", "Non connecté");
    return;
  }
  if (busy_) return;
  Json body = {{"clubId", core_.CLUB_CONFIG.clubId}};
  if (!displayName_.empty()) body["displayName"] = displayName_;
  // Only what was typed (and reads as a value) changes; empty fields keep the stored ones.
  if (core_.loggedInPlayerId) {
    const auto put = [&](const char* key, const std::string& value) {
      if (!value.empty()) body[key] = value;
    };
    put("age", boundedNumber(age_, 0, 99));
    put("position", position_);
    put("height", boundedNumber(height_, 100, 250));
    put("weight", boundedNumber(weight_, 20, 250));
  }
  busy_ = true;
  message_.clear();
  error_.clear();
  cloud->callFunction("updateMyProfile", body, [this](Result<Json> reply) {
    busy_ = false;
    if (!reply || reply->value("success", false) != true) {
      error_ = core_._tkT("acc.saveFailed", "Échec de l'enregistrement dans le cloud.") + "\n" +
               (reply ? std::string() : reply.error().message);
      return;
    }
    if (!displayName_.empty() && core_.cloud()) core_.cloud()->updateProfile(displayName_, std::nullopt, [](Status) {});
    message_ = core_._tkT("acc.profileSaved", "Ton profil a été mis à jour avec succès !");
  });
}

void AccountPage::changePassword() {
  Cloud* cloud = core_.cloud();
  error_.clear();
  message_.clear();
  if (!cloud || !cloud->currentUser()) {
    error_ = core_._tkT("acc.unknownUser", "Utilisateur non reconnu par la base de données.");
    return;
  }
  if (password_.empty()) {
    error_ = core_._tkT("acc.passwordEmpty", "Veuillez entrer un nouveau mot de passe.");
    return;
  }
  if (password_.size() < 6) {
    error_ = core_._tkT("acc.passwordShort", "Le mot de passe doit contenir au moins 6 caractères.");
    return;
  }
  if (password_ != confirm_) {
    error_ = core_._tkT("acc.passwordMismatch", "Les mots de passe ne correspondent pas.");
    return;
  }
  cloud->updatePassword(password_, [this](Status s) {
    password_.clear();
    confirm_.clear();
    if (s)
      message_ = core_._tkT("acc.passwordChanged", "Mot de passe modifié avec succès !");
    else
      error_ = core_._tkT("acc.passwordError", "Erreur technique. Impossible de modifier le mot de passe.");
  });
}

void AccountPage::requestDeletion() {
  Cloud* cloud = core_.cloud();
  if (!cloud || !cloud->currentUser()) {
    error_ = core_._tkT("acc.deleteNeedsSignIn", "Vous devez être connecté pour supprimer votre compte.");
    return;
  }
  const std::string question = core_._tkT("acc.deleteQ1", "Êtes-vous sûr·e de vouloir supprimer définitivement votre compte ?") +
                               "\n" + core_._tkT("acc.deleteQ2", "• Votre email, profil et photo seront effacés.") + "\n" +
                               core_._tkT("acc.deleteQ3", "• Vos statistiques sportives seront anonymisées.") + "\n" +
                               core_._tkT("acc.deleteQ4", "• Cette action est IRRÉVERSIBLE.");
  core_.dialogs().customConfirm(question, [this] {
    core_.dialogs().customPrompt(
        core_._tkT("acc.typeDelete", "Tape SUPPRIMER en majuscules pour confirmer la suppression définitive de ton compte."),
        "SUPPRIMER", "", [this](const std::string& typed) {
          if (upperTrimmed(typed) != "SUPPRIMER") {
            core_.showToast(core_._tkT("acc.wrongWord", "Mot de confirmation incorrect. Suppression annulée."), "warning");
            return;
          }
          deleteAccount();
        });
  }, {true, core_._tkT("acc.deleteButton", "Supprimer mon compte")});
}

void AccountPage::deleteAccount() {
  Cloud* cloud = core_.cloud();
  if (!cloud || busy_) return;
  busy_ = true;
  const Json body = {{"clubId", core_.CLUB_CONFIG.clubId},
                     {"teamId", trokaGetActiveTeamId(core_.CLUB_CONFIG)},
                     {"playerId", core_.loggedInPlayerId ? Json(std::to_string(*core_.loggedInPlayerId)) : Json()}};
  cloud->callFunction("deleteMyAccount", body, [this](Result<Json> reply) {
    busy_ = false;
    if (!reply) {
      error_ = core_._tkT("acc.deleteFailed", "Erreur lors de la suppression :") + " " + reply.error().message;
      return;
    }
    core_.showToast(core_._tkT("acc.deleted", "Compte supprimé. À bientôt."), "success", 4000);
    core_.after(Millis(1500), [this] { core_.accounts().logoutApp(); });
  });
}

void AccountPage::render(Html& h) const {
  if (core_.currentUserRole.empty() || core_.currentUserRole == "demo") return;
  const auto field = [&](const char* name, const std::string& label, const std::string& value, const char* type) {
    h.open("label", {{"class", "match-field"}})
        .element("span", {}, label)
        .empty("input", {{"class", "troka-input"}, {"id", std::string("account-") + name}, {"type", type},
                         {"value", value}, {"maxlength", "80"}, {"data-action", "account-field"},
                         {"data-args", Json({{"field", name}}).dump()}})
        .close("label");
  };
  h.open("div", {{"class", "account-profile"}, {"id", "account-profile"}})
      .element("h3", {{"class", "settings-subtitle"}}, core_._tkT("acc.profile", "Mon profil"));
  field("displayName", core_._tkT("acc.displayName", "Nom affiché"), displayName_, "text");
  if (core_.loggedInPlayerId) {
    field("age", core_._tkT("acc.age", "Âge"), age_, "number");
    field("position", core_._tkT("acc.position", "Poste"), position_, "text");
    field("height", core_._tkT("acc.height", "Taille (cm)"), height_, "number");
    field("weight", core_._tkT("acc.weight", "Poids (kg)"), weight_, "number");
  }
  h.element("button", {{"class", "btn btn-primary"}, {"id", "account-save"}, {"data-action", "account-save"},
                       Attr::when("disabled", busy_)},
            busy_ ? core_._tkT("m.saving", "Enregistrement…") : core_._tkT("acc.save", "Enregistrer"));
  h.element("h3", {{"class", "settings-subtitle"}}, core_._tkT("acc.password", "Mot de passe"));
  field("password", core_._tkT("acc.newPassword", "Nouveau mot de passe"), "", "password");
  field("confirm", core_._tkT("acc.confirmPassword", "Confirmer"), "", "password");
  h.element("button", {{"class", "btn btn-ghost"}, {"id", "account-password"}, {"data-action", "account-password"}},
            core_._tkT("acc.changePassword", "Changer le mot de passe"));
  if (!message_.empty()) h.element("p", {{"class", "account-message"}, {"role", "status"}}, message_);
  if (!error_.empty()) h.element("p", {{"class", "members-error"}, {"role", "alert"}}, error_);
  h.element("button", {{"class", "btn btn-danger"}, {"id", "account-delete"}, {"data-action", "account-delete"}},
            core_._tkT("acc.deleteButton", "Supprimer mon compte"))
      .close("div");
}

}  // namespace troka
