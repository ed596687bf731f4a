/*
 * Drives the club move page through three stages: the form, a move in progress and a finished
 * move. A submit with the settings-club-move action reaches start, which checks the form and asks
 * the cloud function moveClubToServer to begin. Once that call is accepted, poll asks
 * clubMoveStatus every second and keeps the latest reply in status_, which progressText reads when
 * render draws the form. finished either returns to the form with a message or, on state "done",
 * stores the server address under kCloudServerKey and switches to the moved stage.
 */
#include "core/settings/club_move_setting.h"

#include "base/html.h"
#include "base/strings.h"
#include "core/cloud/cloud.h"
#include "core/cloud/server_address.h"
#include "core/core.h"
#include "core/settings/settings_home.h"

namespace troka {
namespace {

// The delay between a reply and the next status request; each poll is scheduled only from the
// previous reply.
constexpr Millis kPollEvery{1000};

// The message to show for a reply: the error's own message when the call failed and gave one, else
// fallback. A successful reply always yields fallback, which poll relies on when the reply is not
// an object.
std::string failure(const Result<Json>& reply, const std::string& fallback) {
  if (reply) return fallback;
  return reply.error().message.empty() ? fallback : reply.error().message;
}

}  // namespace

ClubMoveSetting::ClubMoveSetting(Core& core) : core_(core) {
  core.settingsHome().addPage(
      {.id = "club-move",
       .visible = [this] { return visible(); },
       .title = [this] { return core_._tkT("x.46f0222e", "Déplacer le club vers un serveur"); },
       .render = [this](Html& h) { render(h); },
       .value = nullptr,
       .group = [this] { return core_._tkT("x.40140198", "Club"); },
       .view = {},
       .opened =
           [this] {
             // Fills the e-mail field from the signed-in user when the page opens, but only while
             // the field is empty, so an address the user typed survives reopening the page.
             if (Cloud* cloud = core_.cloud(); cloud && email_.empty() && cloud->currentUser())
               email_ = cloud->currentUser()->email;
           }});
  core.onAction("settings-club-move", [this](const PageEvent& e) { start(e); });
}

// Only a club on this computer's own service moves, by its administrator; once moved, the page
// stays to say so until the application restarts on the server.
bool ClubMoveSetting::visible() const {
  // While a move runs or after it, the page stays visible even when the conditions below no longer
  // hold. After a move, kCloudServerKey is set, which alone would hide the page.
  if (stage_ != Stage::kForm) return true;
  return core_.flags.TROKA_IS_DESKTOP && core_.settings().localClubCreation &&
         core_.currentUserRole == "admin" && !core_.CLUB_CONFIG.clubId.empty() &&
         core_.store().get(kCloudServerKey).value_or("").empty();
}

void ClubMoveSetting::start(const PageEvent& e) {
  // A second submit during a move is ignored, so only one move and one polling chain run.
  if (stage_ == Stage::kMoving) return;
  server_ = e.arg("server");
  // The code and e-mail are trimmed while the password is kept as typed; a code made only of
  // spaces counts as missing.
  code_ = trim(e.arg("code"));
  email_ = trim(e.arg("email"));
  const std::string password = e.arg("password");
  // A failed parse gives a reason key and message, which are translated into the error. An empty
  // field parses to an empty address, refused just below.
  auto address = parseServerAddress(server_);
  if (!address) {
    error_ = core_._tkT(address.error().reason, address.error().message);
    return;
  }
  if (address->empty()) {
    error_ = core_._tkT("x.390180df", "Donnez l'adresse du serveur du club.");
    return;
  }
  if (code_.empty() || email_.empty() || password.empty()) {
    error_ = core_._tkT("x.3865d938",
                        "Donnez le code d'import reçu de l'exploitant du serveur, votre adresse "
                        "e-mail et votre mot de passe.");
    return;
  }
  Cloud* cloud = core_.cloud();
  if (!cloud) return;
  // server_ takes the parsed address only here. After an earlier refusal it still holds the raw
  // text, so the form shows what was typed.
  server_ = *address;
  error_.clear();
  // The stage and a first status are set before the call, so the next render disables the fields.
  // Step signIn matches neither files nor documents, so progressText shows the connecting text.
  stage_ = Stage::kMoving;
  status_ = {{"state", "running"}, {"step", "signIn"}};
  cloud->callFunction("moveClubToServer",
                      {{"clubId", core_.CLUB_CONFIG.clubId},
                       {"server", server_},
                       {"code", code_},
                       {"email", email_},
                       {"password", password}},
                      [this](Result<Json> reply) {
                        // A refused start returns to the form with the service's message, if any,
                        // and no poll is scheduled.
                        if (!reply) {
                          stage_ = Stage::kForm;
                          error_ = failure(reply, core_._tkT("x.dd29f460",
                                                             "Le déplacement n'a pas pu commencer. "
                                                             "Réessayez."));
                          return;
                        }
                        core_.after(kPollEvery, [this] { poll(); });
                      });
}

void ClubMoveSetting::poll() {
  Cloud* cloud = core_.cloud();
  if (!cloud) return;
  cloud->callFunction("clubMoveStatus", Json::object(), [this](Result<Json> reply) {
    // A failed call or a reply that is not an object stops polling and returns to the form;
    // nothing has been stored yet.
    if (!reply || !reply->is_object()) {
      stage_ = Stage::kForm;
      error_ = failure(reply, core_._tkT("x.4a21f722",
                                         "Le suivi du déplacement a été interrompu. Réessayez."));
      return;
    }
    status_ = *reply;
    // Any state other than running ends the polling, and finished decides between success and
    // failure.
    if (status_.value("state", "") == "running") {
      core_.after(kPollEvery, [this] { poll(); });
      return;
    }
    finished(status_);
  });
}

void ClubMoveSetting::finished(const Json& status) {
  // Anything but "done" is a failure, shown with the service's message or the default text.
  if (status.value("state", "") != "done") {
    stage_ = Stage::kForm;
    error_ = status.value("message", "");
    if (error_.empty())
      error_ = core_._tkT("x.2cd60a71", "Le déplacement a échoué. Rien n'a été perdu : réessayez.");
    return;
  }
  // Only now, with the club safely on the server, does the application turn to it.
  if (!core_.store().set(kCloudServerKey, server_)) {
    stage_ = Stage::kForm;
    error_ = core_._tkT("x.3f524f21",
                        "Enregistrement impossible : le stockage de l'appareil est plein.");
    return;
  }
  stage_ = Stage::kMoved;
  core_.showToast(core_._tkT("x.0f12aa99", "Club déplacé vers le serveur."), "success");
}

// Example: step files with filesDone 3 and filesTotal 10 gives the sending text followed by " 3 /
// 10"; a missing count reads as 0.
std::string ClubMoveSetting::progressText() const {
  const std::string step = status_.value("step", "");
  if (step == "files") {
    return core_._tkT("x.bf8806ad", "Envoi des fichiers du club…") + " " +
           std::to_string(status_.value("filesDone", 0)) + " / " +
           std::to_string(status_.value("filesTotal", 0));
  }
  if (step == "documents")
    return core_._tkT("x.2d98b2c5", "Enregistrement du club sur le serveur…");
  return core_._tkT("x.0764afaa", "Connexion au serveur…");
}

void ClubMoveSetting::render(Html& h) const {
  if (stage_ == Stage::kMoved) {
    h.element("p", {{"id", "club-move-done"}, {"class", "settings-hint"}, {"role", "status"}},
              core_._tkT("x.e9ca995c",
                         "Le club est sur le serveur. Redémarrez TROKA pour l'utiliser depuis ce "
                         "serveur ; la copie de cet ordinateur reste telle quelle.") +
                  " " + server_);
    // otherMembers defaults to an empty array, and only its size is shown, in parentheses.
    const Json others = status_.value("otherMembers", Json::array());
    if (!others.empty()) {
      h.element("p", {{"id", "club-move-others"}, {"class", "settings-hint"}},
                core_._tkT("x.43010d06",
                           "Les autres comptes du club ne se déplacent pas avec lui : invitez à "
                           "nouveau ces membres depuis le serveur.") +
                    " (" + std::to_string(others.size()) + ")");
    }
    return;
  }
  h.element("p", {{"class", "settings-hint"}},
            core_._tkT("x.397c467d",
                       "Copie le club de cet ordinateur, ses documents et ses fichiers, sur le "
                       "serveur de votre club, puis l'application l'utilise. Demandez d'abord un "
                       "code d'import à l'exploitant du serveur."));
  // While moving, every input and the button are disabled and the status line is shown. The
  // password input has no value attribute, so it renders empty each time.
  const bool moving = stage_ == Stage::kMoving;
  h.open("form", {{"id", "club-move-form"}, {"class", "settings-form"},
                  Attr::when("novalidate", true), {"data-action", "settings-club-move"}});
  h.empty("input", {{"id", "club-move-server"}, {"name", "server"}, {"type", "url"},
                    {"value", server_}, {"placeholder", "https://club.example:8080"},
                    {"aria-label", core_._tkT("x.4d8f92d3", "Serveur du club")},
                    Attr::when("disabled", moving)});
  h.empty("input", {{"id", "club-move-code"}, {"name", "code"}, {"type", "text"},
                    {"value", code_}, {"autocomplete", "off"},
                    {"placeholder", core_._tkT("x.b7e720b8", "Code d'import")},
                    Attr::when("disabled", moving)});
  h.empty("input", {{"id", "club-move-email"}, {"name", "email"}, {"type", "email"},
                    {"value", email_}, {"placeholder", core_._tkT("x.e0edc016", "Adresse e-mail")},
                    Attr::when("disabled", moving)});
  h.empty("input", {{"id", "club-move-password"}, {"name", "password"}, {"type", "password"},
                    {"autocomplete", "current-password"},
                    {"placeholder", core_._tkT("x.8d1e8234", "Mot de passe sur le serveur")},
                    Attr::when("disabled", moving)});
  h.element("p", {{"id", "club-move-status"}, {"class", "settings-hint"}, {"role", "status"},
                  Attr::when("hidden", !moving)},
            moving ? progressText() : std::string());
  h.element("p", {{"id", "club-move-error"}, {"class", "auth-error"}, {"role", "alert"},
                  Attr::when("hidden", error_.empty())},
            error_);
  h.element("button", {{"type", "submit"}, {"class", "btn-primary"}, Attr::when("disabled", moving)},
            core_._tkT("x.1da21113", "Déplacer le club"));
  h.close("form");
}

}  // namespace troka
