/*
 * Keeps the club server address for the desktop settings. The page's value line shows the stored
 * address, or the label for this computer when none is stored. A submit with settings-cloud-server
 * parses the typed text and writes it to the device store under kCloudServerKey. typed_ starts
 * from the stored value and follows each submit, so a refused address stays in the field beside
 * its error.
 */
#include "core/settings/server_setting.h"

#include "base/html.h"
#include "core/cloud/server_address.h"
#include "core/core.h"
#include "core/settings/settings_home.h"

namespace troka {

ServerSetting::ServerSetting(Core& core) : core_(core) {
  typed_ = core.store().get(kCloudServerKey).value_or("");
  core.settingsHome().addPage(
      {.id = "cloud-server",
       .visible = [this] { return core_.flags.TROKA_IS_DESKTOP; },
       .title = [this] { return core_._tkT("x.4d8f92d3", "Serveur du club"); },
       .render = [this](Html& h) { render(h); },
       .value = [this] {
         // Read from the store on each call rather than from typed_, so a refused entry never
         // shows as the current value.
         const std::string stored = core_.store().get(kCloudServerKey).value_or("");
         return stored.empty() ? core_._tkT("x.9711e07a", "Cet ordinateur") : stored;
       },
       .group = [this] { return core_._tkT("x.40140198", "Club"); },
       .view = {}});
  core.onAction("settings-cloud-server", [this](const PageEvent& e) { save(e); });
}

void ServerSetting::save(const PageEvent& e) {
  typed_ = e.arg("server");
  auto address = parseServerAddress(typed_);
  // A refused address leaves the stored value untouched and skips the toast.
  if (!address) {
    error_ = core_._tkT(address.error().reason, address.error().message);
    return;
  }
  error_.clear();
  typed_ = *address;
  // An empty field parses to an empty address and is stored as empty, which the value line then
  // reads as this computer.
  if (!core_.store().set(kCloudServerKey, *address)) {
    error_ = core_._tkT("x.3f524f21", "Enregistrement impossible : le stockage de l'appareil est plein.");
    return;
  }
  core_.showToast(core_._tkT("x.da609c6b",
                             "Enregistré. TROKA utilisera ce serveur au prochain démarrage."),
                  "success");
}

void ServerSetting::render(Html& h) const {
  h.element("p", {{"class", "settings-hint"}},
            core_._tkT("x.88db4d83",
                       "Adresse du serveur TROKA de votre club (troka serve ou troka cloud). "
                       "Laissez vide pour garder vos données sur cet ordinateur."));
  h.open("form", {{"id", "cloud-server-form"}, {"class", "settings-form"},
                  Attr::when("novalidate", true), {"data-action", "settings-cloud-server"}});
  h.empty("input", {{"id", "cloud-server"}, {"name", "server"}, {"type", "url"},
                    {"value", typed_}, {"placeholder", "https://club.example:8080"}});
  h.element("p", {{"id", "cloud-server-error"}, {"class", "auth-error"}, {"role", "alert"},
                  Attr::when("hidden", error_.empty())},
            error_);
  h.element("button", {{"type", "submit"}, {"class", "btn-primary"}},
            core_._tkT("common.save", "Enregistrer"));
  h.close("form");
}

}  // namespace troka
