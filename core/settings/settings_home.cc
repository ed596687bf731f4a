/*
 * Routes settings page requests. The settings-open and settings-close actions set or clear page_,
 * the id of the single page shown, and the more-view renderer draws the home. The built-in pages
 * are known by name, the language page is handed to its own picker, and modules add pages through
 * addPage, which openPage finds by id among the visible ones. The free functions turn theme, court
 * and role ids into translated labels.
 */
#include "core/settings/settings_home.h"

#include "core/core.h"
#include "core/language_picker.h"
#include "core/nav/navigation.h"

namespace troka {

SettingsHome::SettingsHome(Core& core) : core_(core) {
  core.onAction("settings-open", [this](const PageEvent& e) { openPage(e.arg("page")); });
  core.onAction("settings-close", [this](const PageEvent&) { closePage(); });
  core.nav().setViewRenderer("more-view", [this](Html& h, const ViewEntry& entry) {
    renderHome(h, entry);
  });
}

void SettingsHome::openPage(const std::string& page) {
  if (page == "language") {
    // The language page never goes into page_, which keeps whatever page was open before.
    core_.languagePicker().open();
    return;
  }
  if (page == "theme" || page == "court" || page == "account" || page == "data" ||
      page == "about") {
    page_ = page;
  } else if (const ModulePage* module = modulePage(page); module && module->render && module->visible()) {
    page_ = page;
    if (module->opened) module->opened();
  }
}

void SettingsHome::addPage(ModulePage page) { modulePages_.push_back(std::move(page)); }

const SettingsHome::ModulePage* SettingsHome::modulePage(const std::string& id) const {
  // Returns the first page with this id whose visible is unset or answers true, so a hidden entry
  // is skipped in favour of a later one with the same id.
  for (const ModulePage& p : modulePages_)
    if (p.id == id && (!p.visible || p.visible())) return &p;
  return nullptr;
}

void SettingsHome::closePage() { page_.clear(); }

std::string themeLabel(const Core& core, const std::string& themeId) {
  struct Name {
    const char* id;
    const char* key;
    const char* label;
  };
  static constexpr Name kNames[] = {
      {"default", "theme.default", "Sombre"},      {"theme-light", "theme.light", "Clair"},
      {"theme-ocean", "theme.ocean", "Océan"},     {"theme-sunset", "theme.sunset", "Crépuscule"},
      {"theme-rose", "theme.rose", "Rose"},        {"theme-forest", "theme.forest", "Forêt"},
      {"theme-midnight", "theme.midnight", "Minuit"}, {"theme-lakers", "theme.lakers", "Lakers"},
      {"theme-celtics", "theme.celtics", "Celtics"}, {"theme-bulls", "theme.bulls", "Bulls"},
      {"theme-warriors", "theme.warriors", "Warriors"}, {"theme-heat", "theme.heat", "Heat"},
      {"theme-carbon", "theme.carbon", "Carbone"}, {"theme-ember", "theme.ember", "Braise"},
      {"theme-void", "theme.void", "Vide"},        {"theme-pitch", "theme.pitch", "Pelouse"},
      {"theme-claret", "theme.claret", "Bordeaux"}, {"theme-ice", "theme.ice", "Glace"},
  };
  // Example: "theme-ocean" gives the theme.ocean translation, with "Océan" as its default. An
  // unknown id comes back unchanged and untranslated.
  for (const Name& n : kNames) {
    if (themeId == n.id) return core._tkT(n.key, n.label);
  }
  return themeId;
}

std::string courtLabel(const Core& core, const std::string& court) {
  if (court == "parquet") return core._tkT("court.parquet", "Parquet");
  if (court == "outdoor") return core._tkT("court.outdoor", "Extérieur");
  if (court == "neon") return core._tkT("court.neon", "Néon");
  if (court == "light") return core._tkT("court.light", "Clair");
  // Any other court value, including an empty one, reads as dark.
  return core._tkT("court.dark", "Sombre");
}

std::string roleLabel(const Core& core, const std::string& role) {
  if (role == "admin") return core._tkT("role.admin", "Administrateur");
  if (role == "coach") return core._tkT("ui.coach", "Coach");
  if (role == "player") return core._tkT("role.player", "Joueur");
  if (role == "demo") return core._tkT("x.c3fe0c75", "Démo");
  // Any other role, including an empty one, reads as not signed in.
  return core._tkT("x.35a6550b", "Non connecté");
}

}  // namespace troka
