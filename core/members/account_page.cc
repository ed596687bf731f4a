/*
 * Handles the account section of the settings page: it registers the section's renderer with the
 * settings home and the page actions that edit, save, change the password and delete. Typed fields
 * are buffered in members and sent only on save. shown() supplies the stored values, from the
 * roster entry for a player and from the cloud user for staff. Saving uploads a picked photo
 * first, then calls updateMyProfile and on success mirrors name and picture into the cloud
 * profile. busy_ stops a second save or a deletion from starting while a call is pending.
 */
#include "core/members/account_page.h"

#include <algorithm>
#include <cctype>

#include "base/base64.h"
#include "base/html.h"
#include "base/log.h"
#include "base/picture_type.h"
#include "base/strings.h"
#include "core/accounts/accounts.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/page_protocol.h"
#include "core/settings/settings_home.h"

namespace troka {
namespace {

// Trims, then upper-cases byte by byte; the cast to unsigned char keeps std::toupper defined for
// bytes above 127, so " supprimer " becomes "SUPPRIMER".
std::string upperTrimmed(const std::string& typed) {
  std::string s = trim(typed);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A whole number typed in a field within [lo, hi], else "".
std::string boundedNumber(const std::string& typed, int lo, int hi) {
  // At most three digits keeps stoi in range and rejects signs and spaces. With [100, 250], "180"
  // gives "180", "099" parses to 99 and fails, and "1000" fails on length. With [0, 99], "07"
  // gives "7".
  if (typed.empty() || typed.size() > 3 || !std::all_of(typed.begin(), typed.end(), [](unsigned char c) { return std::isdigit(c); }))
    return "";
  const int n = std::stoi(typed);
  return n >= lo && n <= hi ? std::to_string(n) : "";
}

}  // namespace

AccountPage::AccountPage(Core& core) : core_(core) {
  core_.settingsHome().setAccountSection([this](Html& h) { render(h); });
  core_.onAction("account-field", [this](const PageEvent& e) {
    // Values are cut to 80 bytes and the position further to 30; an unknown field name is ignored.
    const std::string field = e.arg("field"), value = e.arg("value").substr(0, 80);
    if (field == "displayName") displayName_ = value;
    else if (field == "age") age_ = value;
    else if (field == "position") position_ = value.substr(0, 30);
    else if (field == "height") height_ = value;
    else if (field == "weight") weight_ = value;
    else if (field == "password") password_ = value;
    else if (field == "confirm") confirm_ = value;
  });
  core_.onAction("account-photo", [this](const PageEvent& e) { pickPhoto(e); });
  core_.onAction("account-save", [this](const PageEvent&) { saveProfile(); });
  core_.onAction("account-password", [this](const PageEvent&) { changePassword(); });
  core_.onAction("account-delete", [this](const PageEvent&) { requestDeletion(); });
}

AccountPage::Shown AccountPage::shown() const {
  Shown out;
  // Strings come back as they are and numbers as integer text; anything else, or a missing key,
  // gives an empty string.
  const auto text = [](const Json& j, const char* key) {
    const Json v = j.is_object() ? j.value(key, Json()) : Json();
    return v.is_string() ? v.get<std::string>() : v.is_number() ? std::to_string(v.get<int>()) : std::string();
  };
  // A player's values come from the roster entry whose id equals his player id. The loop does not
  // stop at the first match, so a later duplicate wins. With no match the fields stay empty and
  // the subtitle falls back to the club line.
  if (core_.loggedInPlayerId) {
    const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"), Json::array());
    for (const Json& p : roster.is_array() ? roster : Json::array())
      if (p.is_object() && p.value("id", Json()) == Json(*core_.loggedInPlayerId)) {
        out.name = text(p, "name");
        out.position = text(p, "position");
        out.age = text(p, "age");
        out.height = text(p, "height");
        out.weight = text(p, "weight");
        out.photo = text(p, "photo");
      }
    out.subtitle = out.position.empty() ? core_._tkT("acc.playerOf", "Joueur {club}", Json{{"club", core_.CLUB_CONFIG.name}})
                                        : out.position;
    return out;
  }
  // Staff show the cloud user's display name, or the email when that is empty; with no cloud or no
  // user, name and photo stay empty.
  if (const auto user = core_.cloud() ? core_.cloud()->currentUser() : std::nullopt) {
    out.name = user->displayName.empty() ? user->email : user->displayName;
    out.photo = user->photoUrl;
  }
  // Any role other than admin is labelled Coach.
  out.subtitle = core_.currentUserRole == "admin" ? core_._tkT("m.badgeAdmin", "Admin") : core_._tkT("m.badgeCoach", "Coach");
  return out;
}

void AccountPage::pickPhoto(const PageEvent& e) {
  const std::optional<PageFile> file = e.file();
  // The error is cleared first so a valid pick removes an earlier message; on any rejection the
  // previously picked photo is kept.
  error_.clear();
  if (!file || file->tooLarge || file->bytes.size() > kMaxPhotoBytes) {
    error_ = core_._tkT("acc.photoTooLarge", "Photo trop lourde (2 Mo au plus).");
    return;
  }
  const std::string type = sniffPictureType(file->bytes);
  // The type is taken from the bytes, and only types that photoExtension maps to an extension are
  // accepted.
  if (!photoExtension(type)) {
    error_ = core_._tkT("acc.photoType", "Format de photo non pris en charge : JPEG, PNG ou WebP.");
    return;
  }
  photoBytes_ = file->bytes;
  photoType_ = type;
}

void AccountPage::saveProfile() {
  Cloud* cloud = core_.cloud();
  if (!cloud || !cloud->currentUser()) {
    error_ = core_._tkT("acc.notSignedIn", "Non connecté");
    return;
  }
  // A save already in flight makes this a no-op.
  if (busy_) return;
  Json body = {{"clubId", core_.CLUB_CONFIG.clubId}};
  if (!displayName_.empty()) body["displayName"] = displayName_;
  // Only what was typed (and reads as a value) changes; empty fields keep the stored ones.
  if (core_.loggedInPlayerId) {
    // put skips empty values, and boundedNumber returns empty for anything out of range or not a
    // number. So an age of "abc" is simply not sent and no error is shown.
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
  // The photo shown before this save is captured now, so the replaced one can be deleted once the
  // update succeeds.
  const std::string oldPhoto = shown().photo;
  if (photoBytes_.empty()) return callUpdate(std::move(body), oldPhoto);
  busyLabel_ = core_._tkT("acc.sendingPhoto", "Envoi photo...");
  // The storage path combines club, owner (player id for a player, cloud uid otherwise), the
  // current time and the extension, falling back to jpg.
  const std::string owner =
      core_.loggedInPlayerId ? std::to_string(*core_.loggedInPlayerId) : cloud->currentUser()->uid;
  const std::string path = photoStoragePath(core_.CLUB_CONFIG.clubId, owner, core_.scheduler().now(),
                                            photoExtension(photoType_).value_or("jpg"));
  // Upload progress is ignored. A failed upload sets the error but still saves the other fields.
  // callUpdate does not clear error_, so that message stays next to the success message.
  cloud->upload(path, photoBytes_, photoType_, [](double) {},
                [this, body, oldPhoto](Result<std::string> address) mutable {
                  if (address) {
                    body["photo"] = *address;
                  } else {
                    log::warn("account", "photo non envoyée : " + address.error().message);
                    error_ = core_._tkT("acc.photoUploadFailed",
                                        "Erreur lors de l'envoi de la photo. Les autres modifications ont été sauvegardées.");
                  }
                  callUpdate(std::move(body), oldPhoto);
                });
}

void AccountPage::callUpdate(Json body, const std::string& oldPhoto) {
  Cloud* cloud = core_.cloud();
  if (!cloud) {
    busy_ = false;
    return;
  }
  busyLabel_ = core_._tkT("m.saving", "Enregistrement…");
  const std::string photo = body.value("photo", "");
  cloud->callFunction("updateMyProfile", body, [this, photo, oldPhoto](Result<Json> reply) {
    busy_ = false;
    // A failed call, or a reply whose success is not exactly true, counts as failure. The call's
    // own message is added only when no reply arrived. The picked photo stays, so another save
    // uploads it again.
    if (!reply || reply->value("success", false) != true) {
      error_ = core_._tkT("acc.saveFailed", "Échec de l'enregistrement dans le cloud.") + "\n" +
               (reply ? std::string() : reply.error().message);
      return;
    }
    Cloud* cloud = core_.cloud();
    if (cloud) {
      std::optional<std::string> name, picture;
      if (!displayName_.empty()) name = displayName_;
      // A photo value beginning with data: is never copied into the cloud profile.
      if (!photo.empty() && photo.rfind("data:", 0) != 0) picture = photo;
      if (name || picture) cloud->updateProfile(name, picture, [](Status) {});
      // The replaced picture is no longer anyone's.
      if (!photo.empty() && oldPhoto != photo && isStorageAddress(oldPhoto))
        cloud->deleteFile(oldPhoto, [](Status s) {
          if (!s) log::warn("account", "ancienne photo non supprimée : " + s.error().message);
        });
    }
    // Clearing the picked photo makes the preview fall back to the stored picture from shown();
    // the typed fields are kept.
    photoBytes_.clear();
    photoType_.clear();
    message_ = core_._tkT("acc.profileSaved", "Ton profil a été mis à jour avec succès !");
  });
}

void AccountPage::changePassword() {
  // Only a player's account changes its password here.
  if (!core_.loggedInPlayerId) return;
  Cloud* cloud = core_.cloud();
  error_.clear();
  message_.clear();
  if (!cloud || !cloud->currentUser()) {
    error_ = core_._tkT("acc.unknownUser", "Utilisateur non reconnu par la base de données.");
    return;
  }
  // The checks run in order and the first failure is shown; none of them clears the typed
  // password.
  if (password_.empty()) {
    error_ = core_._tkT("acc.passwordEmpty", "Veuillez entrer un nouveau mot de passe.");
    return;
  }
  // size() counts bytes, so "ééé" (6 bytes in UTF-8) passes with only three characters.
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
  // Deletion takes two steps: this confirm dialog, then a prompt where the word must be typed. A
  // wrong word shows a warning toast and stops.
  core_.dialogs().customConfirm(question, [this] {
    core_.dialogs().customPrompt(
        core_._tkT("acc.typeDelete", "Tape SUPPRIMER en majuscules pour confirmer la suppression définitive de ton compte."),
        "SUPPRIMER", "", [this](const std::string& typed) {
          // Compared after trimming and upper-casing, so " supprimer" passes but "SUPPRIME" does
          // not.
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
  // playerId is sent as a string for a player and as JSON null for staff.
  const Json body = {{"clubId", core_.CLUB_CONFIG.clubId},
                     {"teamId", trokaGetActiveTeamId(core_.CLUB_CONFIG)},
                     {"playerId", core_.loggedInPlayerId ? Json(std::to_string(*core_.loggedInPlayerId)) : Json()}};
  cloud->callFunction("deleteMyAccount", body, [this](Result<Json> reply) {
    busy_ = false;
    // Only a missing reply counts as failure here; the reply's content is not examined.
    if (!reply) {
      error_ = core_._tkT("acc.deleteFailed", "Erreur lors de la suppression :") + " " + reply.error().message;
      return;
    }
    core_.showToast(core_._tkT("acc.deleted", "Compte supprimé. À bientôt."), "success", 4000);
    // Logout waits 1500 ms, after the success toast has appeared.
    core_.after(Millis(1500), [this] { core_.accounts().logoutApp(); });
  });
}

void AccountPage::render(Html& h) const {
  // Nothing is rendered when there is no role or for the demo role.
  if (core_.currentUserRole.empty() || core_.currentUserRole == "demo") return;
  const Shown was = shown();
  // Each input shows what was typed, else the stored value, and dispatches account-field with its
  // own name in data-args.
  const auto field = [&](const char* name, const std::string& label, const std::string& typed,
                         const std::string& stored, const char* type) {
    h.open("label", {{"class", "match-field"}})
        .element("span", {}, label)
        .empty("input", {{"class", "troka-input"}, {"id", std::string("account-") + name}, {"type", type},
                         {"value", typed.empty() ? stored : typed}, {"maxlength", "80"}, {"data-action", "account-field"},
                         {"data-args", Json({{"field", name}}).dump()}})
        .close("label");
  };
  h.open("div", {{"class", "account-profile"}, {"id", "account-profile"}})
      .element("h3", {{"class", "settings-subtitle"}}, core_._tkT("acc.profile", "Mon profil"));
  h.open("div", {{"class", "account-card"}});
  // A picked photo previews as a base64 data URL; otherwise the stored photo is used. With
  // neither, no image is drawn.
  const std::string preview =
      photoBytes_.empty() ? was.photo : "data:" + photoType_ + ";base64," + base64Encode(photoBytes_);
  if (!preview.empty()) h.empty("img", {{"class", "account-photo"}, {"id", "account-photo-preview"}, {"src", preview}, {"alt", ""}});
  h.open("div")
      .element("strong", {{"class", "account-name"}}, was.name)
      .element("span", {{"class", "account-subtitle muted"}}, was.subtitle)
      .close("div")
      .close("div");
  field("displayName", core_._tkT("acc.displayName", "Nom affiché"), displayName_, was.name, "text");
  if (core_.loggedInPlayerId) {
    field("age", core_._tkT("acc.age", "Âge"), age_, was.age, "number");
    field("position", core_._tkT("acc.position", "Poste"), position_, was.position, "text");
    field("height", core_._tkT("acc.height", "Taille (cm)"), height_, was.height, "number");
    field("weight", core_._tkT("acc.weight", "Poids (kg)"), weight_, was.weight, "number");
  }
  h.open("label", {{"class", "match-field"}})
      .element("span", {}, core_._tkT("acc.photo", "Photo"))
      .empty("input", {{"class", "troka-input"}, {"id", "account-photo"}, {"type", "file"}, {"accept", "image/jpeg,image/png,image/webp"},
                       {"data-action", "account-photo"}, {"data-shrink", "400x500"}, {"data-max-bytes", std::to_string(kMaxPickedBytes)}})
      .close("label");
  // While busy, the button is disabled and shows busyLabel_.
  h.element("button", {{"class", "btn btn-primary"}, {"id", "account-save"}, {"data-action", "account-save"},
                       Attr::when("disabled", busy_)},
            busy_ ? busyLabel_ : core_._tkT("acc.save", "Enregistrer"));
  if (core_.loggedInPlayerId) {
    h.element("h3", {{"class", "settings-subtitle"}}, core_._tkT("acc.password", "Mot de passe"));
    // Password inputs are always rendered with empty typed and stored values, so password_ never
    // appears in the markup.
    field("password", core_._tkT("acc.newPassword", "Nouveau mot de passe"), "", "", "password");
    field("confirm", core_._tkT("acc.confirmPassword", "Confirmer"), "", "", "password");
    h.element("button", {{"class", "btn btn-ghost"}, {"id", "account-password"}, {"data-action", "account-password"}},
              core_._tkT("acc.changePassword", "Changer le mot de passe"));
  }
  if (!message_.empty()) h.element("p", {{"class", "account-message"}, {"role", "status"}}, message_);
  if (!error_.empty()) h.element("p", {{"class", "members-error"}, {"role", "alert"}}, error_);
  // The trailing close ends the account-profile div opened at the top.
  h.element("button", {{"class", "btn btn-danger"}, {"id", "account-delete"}, {"data-action", "account-delete"}},
            core_._tkT("acc.deleteButton", "Supprimer mon compte"))
      .close("div");
}

}  // namespace troka
