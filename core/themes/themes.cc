/*
 * Keeps one page's theme, court and accent style, loads them at boot and changes them from page
 * actions. Each change runs through the pure rules in theme_model and accent, writes the local
 * store under club-prefixed keys, and pushes the state to the page with the "theme" command.
 * setTheme and non-silent accent changes also emit "troka-theme-changed". The constructor's
 * handlers capture this, so they call into this object for as long as they stay registered.
 */
#include "core/themes/themes.h"

#include "core/core.h"
#include "core/themes/accent.h"
#include "core/themes/theme_model.h"

namespace troka {

Themes::Themes(Core& core) : core_(core) {
  core.bus().on("troka:boot", [this](const Json&) { start(); });
  // The club's colour may arrive or change once its cloud document is read.
  core.bus().on("troka-club-activated", [this](const Json&) { applyAccentSource(true); });
  core.onAction("theme-toggle", [this](const PageEvent&) { toggleTheme(); });
  core.onAction("theme-set", [this](const PageEvent& e) {
    // The id may come under "theme" or, when that argument is empty, under "value".
    setTheme(e.arg("theme").empty() ? e.arg("value") : e.arg("theme"));
  });
  core.onAction("theme-court", [this](const PageEvent& e) { setCourtTheme(e.arg("court")); });
  core.onAction("theme-accent-source",
                [this](const PageEvent& e) { setAccentSource(e.arg("source")); });
}

std::string Themes::clubKey(const std::string& name) const {
  const std::string& club = core_.CLUB_CONFIG.clubId;
  // Without a club id the prefix is "troka", giving "troka_app_theme"; with club "zolt" the key is
  // "zolt_app_theme".
  return (club.empty() ? std::string("troka") : club) + "_" + name;
}

void Themes::start() {
  const LocalStore& store = core_.store();
  theme_ = themes::startTheme(store.get(clubKey("app_theme")), store.get(clubKey("custom_theme")),
                              store.get(clubKey("theme")));
  // The court is picked after theme_ is set, because with no stored court it follows isLight().
  court_ = themes::courtForTheme(store.get(kCourtKey), isLight());
  // Silent, so boot emits no change event.
  applyAccentSource(true);
  mirrorToPage();
}

bool Themes::isLight() const { return themes::isLightTheme(theme_); }

std::string Themes::rootClass() const { return theme_ == themes::kDefaultTheme ? "" : theme_; }

void Themes::setTheme(const std::string& themeId) {
  // The normalised id is what gets stored, so an unknown id writes "default".
  theme_ = themes::isKnownTheme(themeId) ? themeId : std::string(themes::kDefaultTheme);
  core_.store().set(clubKey("app_theme"), theme_);
  // The court is settled before mirrorToPage below, which sends court_ and so must see the court
  // that matches the new theme.
  applyDefaultCourtForTheme(isLight());
  // The accent is recomputed because the readable mix depends on light versus dark. It is silent
  // so that announce() below emits only once for the whole change.
  applyAccentSource(true);
  mirrorToPage();
  announce();
}

void Themes::toggleTheme() {
  const std::string next = themes::toggledTheme(theme_);
  setTheme(next);
  // This runs after setTheme has already stored app_theme; the older key only records "light" or
  // "dark".
  core_.store().set(clubKey("theme"), themes::isLightTheme(next) ? "light" : "dark");
}

std::string Themes::getAccentSource() const {
  const auto stored = core_.store().get(clubKey("accent_source"));
  // No stored value, or any value other than "theme", means "club".
  return stored && *stored == "theme" ? "theme" : "club";
}

void Themes::setAccentSource(const std::string& source) {
  core_.store().set(clubKey("accent_source"), source == "theme" ? "theme" : "club");
  applyAccentSource();
}

void Themes::applyAccentSource(bool silent) {
  accentStyle_ = getAccentSource() == "club"
                     ? themes::accentOverrideStyle(core_.CLUB_CONFIG.primaryColor, isLight())
                     : std::string();
  if (!silent) announce();
}

void Themes::setCourtTheme(const std::string& name, bool silent) {
  court_ = themes::normalizeCourt(name);
  if (!silent) {
    core_.store().set(kCourtKey, court_);
    // Only the user's own pick is stored and toasted. Silent calls made for a theme keep the
    // stored choice, so it still wins on the next theme change.
    core_.showToast(core_._tkT("x.33c441cc", "Terrain :") + " " + court_, "success", 1800);
  }
  mirrorToPage();
}

void Themes::applyDefaultCourtForTheme(bool isLight) {
  setCourtTheme(themes::courtForTheme(core_.store().get(kCourtKey), isLight), true);
}

void Themes::mirrorToPage() {
  core_.command("theme", {{"theme", rootClass()}, {"light", isLight()}, {"court", court_}});
}

void Themes::announce() { core_.bus().emit("troka-theme-changed", {{"isLight", isLight()}}); }

}  // namespace troka
