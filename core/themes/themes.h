#pragma once
// The active colour theme, the club accent and the court appearance of one page. The choice is
// kept per club in the local store ("<clubId>_app_theme", "<clubId>_theme", "<clubId>_accent_source")
// and, for the court, device-wide ("troka_court_theme", written only when the user picks one).
//
// The root element carries the theme class, the court attribute and the accent overrides; the
// page's document element mirrors the theme through the "theme" command so the page background
// and toasts follow. Every change ends with "troka-theme-changed" {isLight} on the core's bus:
// charts, court drawings and standings redraw from it.

#include <string>

namespace troka {

class Core;

class Themes {
 public:
  static constexpr const char* kCourtKey = "troka_court_theme";

  explicit Themes(Core& core);

  // Reads the stored theme, court and accent source (run at boot, once the club is known).
  void start();

  // setTheme(themeId): an unknown id counts as "default". Stores it, sets the court for the theme
  // unless the user chose one, re-applies the accent and announces the change.
  void setTheme(const std::string& themeId);
  // toggleTheme(): light themes go to "default", others to "theme-light"; the older toggle key
  // "theme" records "dark" or "light".
  void toggleTheme();

  // "club" (the default) or "theme".
  std::string getAccentSource() const;
  // Stores the source ("club" or "theme"; anything else counts as "club") and applies it.
  void setAccentSource(const std::string& source);
  // Puts the readable club colour in place of the theme's accent when the source is "club" and
  // the club colour is a valid hex colour; otherwise the theme's accent applies. Unless `silent`,
  // announces the change.
  void applyAccentSource(bool silent = false);

  // setCourtTheme(name, silent): an unknown name becomes "dark". Stored (and confirmed by a toast)
  // only when not silent.
  void setCourtTheme(const std::string& name, bool silent = false);
  // The stored court choice wins; otherwise the court follows the theme, silently.
  void applyDefaultCourtForTheme(bool isLight);

  const std::string& theme() const { return theme_; }
  bool isLight() const;
  const std::string& court() const { return court_; }

  // The root element's theme class ("" for the default theme) and its accent style.
  std::string rootClass() const;
  const std::string& rootStyle() const { return accentStyle_; }

 private:
  std::string clubKey(const std::string& name) const;
  void mirrorToPage();
  void announce();

  Core& core_;
  std::string theme_ = "default";
  std::string court_ = "dark";
  std::string accentStyle_;
};

}  // namespace troka
