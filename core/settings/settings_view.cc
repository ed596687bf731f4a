/*
 * Renders the settings screen as HTML: a home list of rows in three fixed sections followed by
 * groups of module-supplied rows, and a modal card for whichever page `page_` names. Each row is a
 * button whose `data-action` and `data-args` decide what a click does: `settings-open` with
 * `{"page": id}` opens a settings card, and `nav-go` with `{"target": view}` moves to a view.
 * `render` tries each built-in page name, then a module page registered under that id. Every card
 * is opened with `openCard` and finished with `closeCard`, which must be called as a pair because
 * the card's section and div stay open in between.
 */
#include <algorithm>
#include <chrono>

#include "base/html.h"
#include "core/club/season.h"
#include "core/core.h"
#include "core/language_picker.h"
#include "core/nav/navigation.h"
#include "core/settings/settings_home.h"
#include "core/themes/theme_model.h"
#include "core/themes/themes.h"

namespace troka {
namespace {

// Serialises `{"page": page}`, so `pageArgs("theme")` gives `{"page":"theme"}`, the argument
// `settings-open` receives.
std::string pageArgs(const char* page) { return Json{{"page", page}}.dump(); }

// One fixed home row: the page id, the key passed to `_tkT` and the French text given alongside
// that key.
struct HomeItem {
  const char* page;
  const char* titleKey;
  const char* title;
};

// Index i of this table pairs with `values[i]` in `renderHome`, so its length and order must match
// that array.
constexpr HomeItem kPreferences[] = {
    {"language", "lang.title", "Langue"},
    {"theme", "x.336ec33e", "Thème et couleurs"},
    {"court", "x.e7d721bc", "Terrain"},
};
// Paired by index with `accountValues` in `renderHome`, in the same way as `kPreferences`.
constexpr HomeItem kAccount[] = {
    {"account", "x.c45740bb", "Compte"},
    {"data", "x.e3e0c5ec", "Données"},
    {"about", "x.5345add5", "À propos"},
};

// The button's id is `settings-item-<page>`, and the chevron is hidden from assistive technology.
void row(Html& h, const char* page, const std::string& title, const std::string& value,
         const std::string& view = "") {
  // A row that stands for a view opens it; the others open their settings page.
  h.open("button", {{"id", std::string("settings-item-") + page}, {"class", "settings-item"},
                    {"data-action", view.empty() ? "settings-open" : "nav-go"},
                    {"data-args", view.empty() ? pageArgs(page) : Json{{"target", view}}.dump()}})
      .element("span", {{"class", "settings-item-title"}}, title)
      .element("span", {{"class", "settings-item-value"}}, value)
      .element("span", {{"class", "settings-item-chevron"}, {"aria-hidden", "true"}}, "›")
      .close("button");
}

// A read-only label and value pair, with no action, used on the cards rather than on the home
// list.
void factRow(Html& h, const std::string& label, const std::string& value) {
  h.open("div", {{"class", "settings-fact"}})
      .element("span", {{"class", "settings-fact-label"}}, label)
      .element("span", {{"class", "settings-fact-value"}}, value)
      .close("div");
}

}  // namespace

// Builds the three fixed sections from the tables above, then one section per distinct module
// group.
void SettingsHome::renderHome(Html& h, const ViewEntry&) const {
  // When the current code is not a known language, `lang` is null and the row shows the code
  // itself.
  const Language* lang = TROKA_I18N::language(core_.i18n().getLang());
  const std::string values[] = {
      lang ? std::string(lang->nativeName) : std::string(core_.i18n().getLang()),
      themeLabel(core_, core_.themes().theme()),
      courtLabel(core_, core_.themes().court()),
  };
  h.open("div", {{"id", "settings-home"}, {"class", "settings-home"}});
  h.open("section", {{"class", "settings-group"}})
      .element("h2", {{"class", "settings-group-title"}}, core_._tkT("x.90e12135", "Préférences"));
  for (std::size_t i = 0; i < std::size(kPreferences); ++i) {
    row(h, kPreferences[i].page, core_._tkT(kPreferences[i].titleKey, kPreferences[i].title),
        values[i]);
  }
  h.close("section");
  h.open("section", {{"class", "settings-group"}})
      .element("h2", {{"class", "settings-group-title"}},
               core_._tkT("x.dd6d9397", "Compte et application"));
  // The role label, the club's short name and "v" plus the version, in `kAccount` order.
  const std::string accountValues[] = {roleLabel(core_, core_.currentUserRole),
                                       core_.CLUB_CONFIG.shortName,
                                       "v" + core_.settings().version};
  for (std::size_t i = 0; i < std::size(kAccount); ++i) {
    row(h, kAccount[i].page, core_._tkT(kAccount[i].titleKey, kAccount[i].title),
        accountValues[i]);
  }
  h.close("section");
  // The modules' rows, one group per title in the order the titles first appear.
  const auto groupOf = [this](const ModulePage& page) {
    // A page without a `group` function falls into the default group titled by this key.
    return page.group ? page.group() : core_._tkT("x.bbfbd275", "Effectif");
  };
  // A linear search keeps the order in which titles first appear: pages in groups A, B, A give
  // sections A then B, with both A pages in section A.
  std::vector<std::string> groups;
  for (const ModulePage& page : modulePages_) {
    // Hidden pages are skipped here, so a group whose pages are all hidden gets no section.
    if (page.visible && !page.visible()) continue;
    const std::string group = groupOf(page);
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  for (const std::string& group : groups) {
    h.open("section", {{"class", "settings-group"}})
        .element("h2", {{"class", "settings-group-title"}}, group);
    for (const ModulePage& page : modulePages_) {
      // `visible()` and `groupOf` are called again for every page on each group pass, so they
      // should give the same answer during one render.
      if ((page.visible && !page.visible()) || groupOf(page) != group) continue;
      // `value` is optional and shows as empty; a non-empty `page.view` turns the row into a
      // `nav-go` link.
      row(h, page.id.c_str(), page.title(), page.value ? page.value() : "", page.view);
    }
    h.close("section");
  }
  h.close("div");
}

// Opens the dialog section, whose Escape key maps to `settings-close`, and the card div, leaving
// both open. Only the header is closed here.
void SettingsHome::openCard(Html& h, const std::string& id, const std::string& title) const {
  h.open("section", {{"id", id}, {"class", "settings-page"}, {"role", "dialog"},
                     {"aria-modal", "true"}, {"data-keymap", R"({"Escape":["settings-close",{}]})"}});
  h.open("div", {{"class", "settings-page-card"}});
  h.open("header", {{"class", "settings-page-header"}})
      .element("h2", {}, title)
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "settings-close"}},
               core_._tkT("common.close", "Fermer"))
      .close("header");
}

// Closes in reverse order of `openCard`: the card div first, then the section.
void SettingsHome::closeCard(Html& h) const { h.close("div").close("section"); }

// An empty or unknown `page_` renders nothing. A module page is drawn only when it has a `render`
// function, inside a card with id `settings-page-<id>`.
void SettingsHome::render(Html& h) const {
  if (page_ == "theme") renderThemePage(h);
  if (page_ == "court") renderCourtPage(h);
  if (page_ == "account") renderAccountPage(h);
  if (page_ == "data") renderDataPage(h);
  if (page_ == "about") renderAboutPage(h);
  if (const ModulePage* page = modulePage(page_); page && page->render) {
    openCard(h, "settings-page-" + page->id, page->title());
    page->render(h);
    closeCard(h);
  }
}

void SettingsHome::renderThemePage(Html& h) const {
  const Themes& themes = core_.themes();
  openCard(h, "settings-page-theme", core_._tkT("x.336ec33e", "Thème et couleurs"));
  h.open("div", {{"id", "settings-theme-list"}, {"class", "theme-grid"}});
  // "default" comes first, followed by `kThemeClasses`. The default swatch uses the class
  // `theme-default`, and every other swatch uses its theme id as its class.
  std::vector<std::string> ids = {"default"};
  for (std::string_view id : themes::kThemeClasses) ids.emplace_back(id);
  for (const std::string& id : ids) {
    // The option equal to the current theme is marked active, and `aria-pressed` mirrors that.
    const bool on = id == themes.theme();
    const std::string args = Json{{"theme", id}}.dump();
    const std::string preview = "theme-swatch " + (id == "default" ? std::string("theme-default") : id);
    h.open("button", {{"class", on ? "theme-option active" : "theme-option"},
                      {"data-action", "theme-set"}, {"data-args", args}, {"data-theme", id},
                      {"aria-pressed", on ? "true" : "false"}})
        .open("span", {{"class", preview}, {"aria-hidden", "true"}})
        .element("span", {{"class", "theme-swatch-accent"}}, "")
        .element("span", {{"class", "theme-swatch-card"}}, "")
        .close("span")
        .element("span", {{"class", "theme-option-name"}}, themeLabel(core_, id))
        .close("button");
  }
  h.close("div");

  // Two segment buttons, "club" and "theme". A source equal to neither leaves both inactive.
  const std::string source = themes.getAccentSource();
  h.element("h3", {{"class", "settings-subtitle"}}, core_._tkT("x.bead1b25", "Couleur d’accent"));
  h.open("div", {{"class", "settings-segmented"}, {"role", "group"}});
  for (const auto& [id, key, label] :
       {std::tuple{"club", "x.a2586146", "Couleur du club"},
        std::tuple{"theme", "x.55b68682", "Couleur du thème"}}) {
    const bool on = source == id;
    h.element("button", {{"class", on ? "segment active" : "segment"},
                         {"data-action", "theme-accent-source"},
                         {"data-args", Json{{"source", id}}.dump()},
                         {"aria-pressed", on ? "true" : "false"}},
              core_._tkT(key, label));
  }
  h.close("div");

  h.element("h3", {{"class", "settings-subtitle"}}, core_._tkT("x.7e2f3643", "Thème d’équipe NBA"));
  // `teamThemeSelection` decides which option is selected from the current theme. The "default"
  // option comes first and is labelled with the "none" text.
  const std::string selected = themes::teamThemeSelection(themes.theme());
  h.open("select", {{"id", "settings-team-theme"}, {"class", "troka-input"},
                    {"data-action", "theme-set"}});
  std::vector<std::string> teamIds = {"default"};
  for (std::string_view id : themes::kTeamThemes) teamIds.emplace_back(id);
  for (const std::string& id : teamIds) {
    // `Attr::when` adds the `selected` attribute only to the option that matches.
    h.open("option", {{"value", id}, Attr::when("selected", id == selected)})
        .text(id == "default" ? core_._tkT("common.none", "Aucun") : themeLabel(core_, id))
        .close("option");
  }
  h.close("select");
  closeCard(h);
}

void SettingsHome::renderCourtPage(Html& h) const {
  openCard(h, "settings-page-court", core_._tkT("x.e7d721bc", "Terrain"));
  h.element("p", {{"class", "settings-note"}},
            core_._tkT("x.b96f43e4", "L’apparence du terrain sur la console de match et les schémas."));
  h.open("div", {{"id", "settings-court-list"}, {"class", "court-grid"}});
  // One button per entry of `kCourts`, marked active when it equals the current court.
  for (std::string_view court : themes::kCourts) {
    const std::string id(court);
    const bool on = id == core_.themes().court();
    h.open("button", {{"class", on ? "court-option active" : "court-option"},
                      {"data-action", "theme-court"}, {"data-args", Json{{"court", id}}.dump()},
                      {"data-court-option", id}, {"aria-pressed", on ? "true" : "false"}})
        .open("span", {{"class", "court-swatch"}, {"data-court", id}, {"aria-hidden", "true"}})
        .element("span", {{"class", "court-swatch-key"}}, "")
        .element("span", {{"class", "court-swatch-circle"}}, "")
        .close("span")
        .element("span", {{"class", "court-option-name"}}, courtLabel(core_, id))
        .close("button");
  }
  h.close("div");
  closeCard(h);
}

void SettingsHome::renderAccountPage(Html& h) const {
  openCard(h, "settings-page-account", core_._tkT("x.c45740bb", "Compte"));
  factRow(h, core_._tkT("x.8b824790", "Rôle"), roleLabel(core_, core_.currentUserRole));
  factRow(h, core_._tkT("x.64b8ac5e", "Joueur lié"),
          core_.loggedInPlayerId ? "#" + std::to_string(*core_.loggedInPlayerId)
                                 : core_._tkT("common.none", "Aucun"));
  factRow(h, core_._tkT("x.40140198", "Club"), core_.CLUB_CONFIG.name);
  factRow(h, core_._tkT("x.1a7daffc", "Équipe"), trokaGetActiveTeamId(core_.CLUB_CONFIG));
  // An optional hook that adds rows after the facts and before the logout button.
  if (accountSection_) accountSection_(h);
  // The logout button appears only while a role is set.
  if (!core_.currentUserRole.empty()) {
    h.element("button", {{"id", "settings-logout"}, {"class", "btn btn-danger"}, {"type", "button"},
                         {"data-action", "logoutUser"}},
              core_._tkT("x.ea36fa17", "Se déconnecter"));
  }
  closeCard(h);
}

void SettingsHome::renderDataPage(Html& h) const {
  openCard(h, "settings-page-data", core_._tkT("x.e3e0c5ec", "Données"));
  const ClubConfig& club = core_.CLUB_CONFIG;
  const auto today = calendarDate(core_.scheduler().now());
  // The count keeps only keys that start with `clubId` plus "_": for club "c1", "c1_roster" counts
  // but "c10_x" does not. With an empty club id it stays 0, because the prefix would then be just
  // "_".
  const std::string prefix = club.clubId + "_";
  int keys = 0;
  for (const std::string& key : core_.store().keys()) {
    if (!club.clubId.empty() && key.starts_with(prefix)) ++keys;
  }
  // The season is chosen from the store, the club and the calendar date of the scheduler's clock.
  factRow(h, core_._tkT("x.f24a14dd", "Saison en cours"), getCurrentSeason(core_.store(), club, today));
  factRow(h, core_._tkT("x.ecae5edf", "Données gardées sur cet appareil"),
          core_._tkT("p.storedItems", "{n} éléments", {{"n", keys}}));
  h.element("p", {{"class", "settings-note"}},
            core_._tkT("x.da635bda",
                       "Les données de l’équipe sont enregistrées sur cet appareil puis "
                       "synchronisées avec le club dès que le réseau le permet."));
  closeCard(h);
}

void SettingsHome::renderAboutPage(Html& h) const {
  openCard(h, "settings-page-about", core_._tkT("x.5345add5", "À propos"));
  h.open("div", {{"class", "settings-about"}})
      .empty("img", {{"src", "assets/images/logo.svg"}, {"alt", ""}, {"class", "settings-about-logo"}})
      .element("p", {{"class", "settings-about-name"}}, "TROKA " + core_.settings().version)
      .element("p", {{"class", "settings-note"}},
               core_._tkT("x.40453489", "Tracker basket pour clubs amateurs et semi-pros."))
      .close("div");
  // The platform row reads `flags.TROKA_IS_DESKTOP`.
  factRow(h, core_._tkT("x.b291beb8", "Application"),
          core_.flags.TROKA_IS_DESKTOP ? core_._tkT("x.70d47358", "Bureau")
                                       : core_._tkT("x.a93302c2", "Navigateur"));
  closeCard(h);
}

}  // namespace troka
