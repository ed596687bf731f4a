/*
 * Draws the application frame from Navigation's state: the top bar (left out on the match
 * console), the section bar, the current view inside a main element, and the bottom bar once
 * someone is signed in. The navigation buttons carry a data-action and JSON data-args that come
 * back as the page actions Navigation registers, which lead to switchView. Home cards and
 * section-bar entries apply the same role and hidden-tab checks as switchView, so they are drawn
 * only for views the account may enter. Badges and live marks read the registered counters and the
 * cached match flag.
 */
#include <string>

#include "base/html.h"
#include "core/core.h"
#include "core/language_picker.h"
#include "core/nav/access.h"
#include "core/nav/nav_icons.h"
#include "core/nav/navigation.h"
#include "core/nav/sections.h"
#include "core/themes/themes.h"

namespace troka {
namespace {

std::string targetArgs(std::string_view target) {
  // Built through Json, so the target is quoted and escaped as a valid JSON argument.
  return Json{{"target", std::string(target)}}.dump();
}

void badge(Html& h, const char* cssClass, int count) {
  const std::string text = nav::badgeText(count);
  // A zero or negative count draws no element at all.
  if (!text.empty()) h.element("span", {{"class", cssClass}}, text);
}

// The shortcuts on the default home, in order: target, icon, label key, French label.
struct HomeCard {
  const char* target;
  const char* icon;
  const char* labelKey;
  const char* label;
  // hintKey and hint are the card's subtitle, with the French text as the translation fallback,
  // like labelKey and label.
  const char* hintKey;
  const char* hint;
};
// setup-view is left out for non-staff in renderHome. Every card's badge comes from a counter
// registered under exactly this target, so playbook-view-library needs a counter under that id.
constexpr HomeCard kHomeCards[] = {
    {"setup-view", "match", "nav.liveMatch", "Match en direct", "x.a1a03e36",
     "Marquer un match depuis le banc"},
    {"stats-view", "stats", "nav.season", "Saison", "x.c40bf2eb", "Statistiques de l’équipe"},
    {"calendar-view", "calendar", "nav.calendar", "Calendrier", "x.c3ecd2f9",
     "Matchs et convocations"},
    {"players-view", "club", "nav.roster", "Effectif", "x.23549e77", "Joueurs et fiches"},
    {"trainings-view", "whistle", "nav.trainings", "Entraînements", "x.8b6e0468",
     "Séances et présences"},
    {"standings-view", "table", "nav.standings", "Classement", "x.9423f7bc",
     "Le championnat en cours"},
    {"playbook-view-library", "board", "nav.playbook", "Systèmes de jeu", "x.f4873cff",
     "Les systèmes de l’équipe"},
    {"messages-view", "chat", "nav.messages", "Messagerie", "x.fbb217fa",
     "Annonces et discussions"},
};

}  // namespace

void Navigation::render(Html& h) const {
  // The console takes the full height, so it gets no top bar; the section bar and bottom bar still
  // render.
  const bool console = current_.route.view == "game-view";
  if (!console) renderTopBar(h);
  renderSubnav(h);
  h.open("main", {{"id", "fm-views-container"}, {"class", "fm-views-container"}});
  renderView(h);
  h.close("main");
  // Nobody signed in means no bottom bar, for example before sign-in.
  if (!core_.currentUserRole.empty()) renderBottomBar(h);
}

void Navigation::renderTopBar(Html& h) const {
  const ClubConfig& club = core_.CLUB_CONFIG;
  // The full club name is used when no short name is configured.
  const std::string& shortName = club.shortName.empty() ? club.name : club.shortName;
  const nav::ViewInfo* info = nav::findView(current_.route.view);
  // The toggle's label and icon describe the mode it switches to: a moon while light, a sun while
  // dark.
  const bool light = core_.themes().isLight();
  const std::string toggleTitle = light ? core_._tkT("x.c3fc9b26", "Passer en mode sombre")
                                        : core_._tkT("x.922d5ab7", "Passer en mode clair");
  h.open("header", {{"id", "fm-status-bar"}, {"class", "fm-status-bar"}});
  // The brand acts like the home button by sending the home section to nav-btn.
  h.open("button", {{"class", "fm-brand"}, {"data-action", "nav-btn"},
                    {"data-args", R"({"section":"home"})"},
                    {"aria-label", core_._tkT("nav.home", "Accueil")}})
      .empty("img", {{"id", "fm-status-logo"}, {"class", "fm-status-logo"}, {"src", club.logo},
                     {"alt", ""}})
      .element("span", {{"class", "brand-short-name"}, {"id", "fm-status-club"}}, shortName)
      .close("button");
  h.element("h1", {{"id", "fm-view-title"}, {"class", "fm-view-title"}},
            info ? title(*info) : std::string());
  h.element("span", {{"id", "brand-navbar"}}, "");
  h.open("div", {{"class", "fm-status-actions"}});
  h.open("button", {{"id", "cmdk-button"}, {"class", "fm-search"}, {"data-action", "cmdk-open"},
                    {"data-shortcut", "mod+k"},
                    {"aria-label", core_._tkT("common.search", "Rechercher")}})
      .rawHtml(nav::navIcon("search"))
      .element("span", {{"class", "fm-search-text"}}, core_._tkT("common.search", "Rechercher"))
      .element("kbd", {{"class", "fm-search-kbd"}}, "Ctrl K")
      .close("button");
  h.open("button", {{"id", "theme-toggle"}, {"class", "fm-icon-btn"}, {"data-action", "theme-toggle"},
                    {"title", toggleTitle}, {"aria-label", toggleTitle}})
      .rawHtml(nav::navIcon(light ? "moon" : "sun"))
      .close("button");
  // The language chip shows the current language's flag and code and opens the picker.
  h.open("button", {{"class", "lang-chip"}, {"data-action", "language-open"},
                    {"aria-label", core_._tkT("lang.title", "Langue")}})
      .rawHtml(flagSvg(core_.i18n().getLang()))
      .element("span", {}, core_.i18n().getLang())
      .close("button");
  const std::string settingsLabel = core_._tkT("nav.settings", "Réglages");
  // The settings button reaches settings through the plus section, the same as the bottom bar's
  // last button.
  h.open("button", {{"id", "settings-button"}, {"class", "fm-icon-btn"}, {"data-action", "nav-btn"},
                    {"data-args", R"({"section":"plus"})"}, {"title", settingsLabel},
                    {"aria-label", settingsLabel}})
      .rawHtml(nav::navIcon("settings"))
      .close("button");
  h.close("div");
  h.close("header");
}

void Navigation::renderView(Html& h) const {
  const nav::ViewInfo* info = nav::findView(current_.route.view);
  // A view id without view info renders nothing inside main.
  if (!info) return;
  // The current view is a region of its own: a view's wiring may mark it (or regions inside it)
  // alone.
  core_.slot(h, std::string(info->id), "section", [this, info](Html& h) {
    h.open("section", {{"id", info->id}, {"class", "view active view-enter"},
                       {"data-mode", current_.route.mode}});
    // A registered renderer always wins, even for home-view. Otherwise the home has its built-in
    // layout and every other view gets the placeholder.
    auto it = renderers_.find(std::string(info->id));
    if (it != renderers_.end()) {
      it->second(h, current_);
    } else if (info->id == "home-view") {
      renderHome(h);
    } else {
      renderPlaceholder(h, *info);
    }
    h.close("section");
  });
}

void Navigation::renderHome(Html& h) const {
  const ClubConfig& club = core_.CLUB_CONFIG;
  // staff decides only the match-setup card; the other cards depend on mayEnter.
  const bool staff = nav::isStaffRole(core_.currentUserRole);
  h.open("div", {{"class", "home-hero"}})
      .open("div", {{"class", "home-hero-text"}})
      .element("p", {{"class", "home-hero-kicker"}}, core_._tkT("x.046614f7", "Espace club"))
      .element("h2", {{"class", "home-hero-title"}}, club.name)
      .element("p", {{"class", "home-hero-sub"}},
               core_._tkT("x.0ffdae35", "Tout ce dont l’équipe a besoin, du banc au vestiaire."))
      .close("div")
      .open("button", {{"class", "home-hero-search"}, {"data-action", "cmdk-open"}})
      .rawHtml(nav::navIcon("search"))
      .element("span", {}, core_._tkT("x.de9a7f3f", "Chercher un joueur, un match, une séance…"))
      .element("kbd", {}, "Ctrl K")
      .close("button")
      .close("div");
  h.open("div", {{"id", "home-shortcuts"}, {"class", "home-shortcuts"}});
  for (const HomeCard& card : kHomeCards) {
    if (std::string_view(card.target) == "setup-view" && !staff) continue;
    // Uses the same gate as switchView, so a tab hidden from players loses its home card as well.
    if (!mayEnter(card.target)) continue;
    h.open("button", {{"class", "home-card"}, {"data-action", "nav-go"},
                      {"data-args", targetArgs(card.target)}, {"data-target", card.target}})
        .open("span", {{"class", "home-card-icon"}})
        .rawHtml(nav::navIcon(card.icon))
        .close("span")
        .element("span", {{"class", "home-card-title"}}, core_._tkT(card.labelKey, card.label))
        .element("span", {{"class", "home-card-hint"}}, core_._tkT(card.hintKey, card.hint));
    // The card's badge uses the card target's own counter, not a section total.
    badge(h, "home-card-badge", badgeCount(card.target));
    h.close("button");
  }
  h.close("div");
  h.open("div", {{"id", "home-widgets"}, {"class", "home-widgets"}});
  // Widgets run in the order they were added, each writing into the same builder.
  for (const auto& widget : homeWidgets_) widget(h);
  h.close("div");
}

// The placeholder shows the view's translated title and a button back to the home view.
void Navigation::renderPlaceholder(Html& h, const nav::ViewInfo& info) const {
  h.open("div", {{"class", "view-empty"}})
      .open("span", {{"class", "view-empty-icon"}})
      .rawHtml(nav::navIcon("empty"))
      .close("span")
      .element("h2", {{"class", "view-empty-title"}}, title(info))
      .element("p", {{"class", "view-empty-text"}},
               core_._tkT("x.48d6b995", "Cette page n’est pas encore disponible dans cette version."))
      .element("button", {{"class", "btn btn-secondary"}, {"data-action", "nav-btn"},
                          {"data-args", R"({"section":"home"})"}},
               core_._tkT("x.ff2427ab", "Retour à l’accueil"))
      .close("div");
}

void Navigation::renderSubnav(Html& h) const {
  if (current_.route.view == "game-view") {
    // The bar depends on the screen width, which the page knows best: both are sent, the style
    // sheet shows the game bar below 768 pixels and the competition bar above.
    const nav::Placement wide = nav::placeRoute(current_.route, false);
    const nav::Placement narrow = nav::placeRoute(current_.route, true);
    if (wide.section) renderSubnavBar(h, *wide.section, wide.activeEntry, "fm-subnav fm-subnav-wide");
    if (narrow.section) {
      renderSubnavBar(h, *narrow.section, narrow.activeEntry, "fm-subnav fm-subnav-narrow");
    }
    return;
  }
  // Any other view gets one bar from the wide placement, or none when its route belongs to no
  // section.
  const nav::Placement place = nav::placeRoute(current_.route, false);
  if (place.section) renderSubnavBar(h, *place.section, place.activeEntry, "fm-subnav");
}

void Navigation::renderSubnavBar(Html& h, const nav::Section& section, std::string_view active,
                                 const char* cssClass) const {
  const bool staff = nav::isStaffRole(core_.currentUserRole);
  // Read once per bar instead of once per entry, which would hit the store for each entry.
  const auto hidden = hiddenPlayerTabs();
  h.open("nav", {{"class", cssClass}, {"data-section", section.id},
                 {"aria-label", core_._tkT("x.34a3ad28", "Sous-navigation")}});
  // first ensures separators go only between drawn entries, so skipped entries leave no double or
  // leading separator.
  bool first = true;
  for (const nav::SubnavEntry& entry : section.entries) {
    if (entry.staffOnly && !staff) continue;
    const auto route = nav::resolveRoute(entry.id);
    // Same gate as switchView: an entry a player may not enter is not drawn.
    if (!route || !nav::mayEnter(core_.currentUserRole, *route, hidden)) continue;
    if (!first) h.element("span", {{"class", "fm-subnav-sep"}, {"aria-hidden", "true"}}, "");
    first = false;
    // active is the entry chosen by placement, which may differ from the current view id, as with
    // match-details-view under history-view.
    const bool on = entry.id == active;
    h.open("button", {{"class", on ? "fm-subnav-item active" : "fm-subnav-item"},
                      {"data-action", "nav-go"}, {"data-args", targetArgs(entry.id)},
                      {"data-entry", entry.id},
                      {"aria-current", on ? std::optional<std::string_view>("page") : std::nullopt}})
        .text(core_._tkT(entry.labelKey, entry.label));
    badge(h, "fm-subnav-badge", badgeCount(entry.id));
    // The dot depends on the cached match flag, so it updates only after updateBottomNavMatchBtn
    // runs.
    if (entry.liveDot && matchLive_) {
      h.element("span", {{"class", "fm-subnav-dot"}, {"aria-hidden", "true"}}, "");
    }
    h.close("button");
  }
  h.close("nav");
}

void Navigation::renderBottomBar(Html& h) const {
  const bool console = current_.route.view == "game-view";
  // On the console no bottom button is highlighted, not even match.
  const std::string_view highlighted = console ? std::string_view() : nav::bottomButtonFor(current_.route);
  h.open("nav", {{"id", "fm-bottom-nav"}, {"class", "fm-bottom-nav"},
                 {"aria-label", core_._tkT("x.aa3ac56e", "Navigation principale")}});
  for (std::string_view button : nav::bottomButtons()) {
    std::string label;
    std::string action = "nav-btn";
    // Labels come from a fixed list of names; a button name outside it gets an empty label and the
    // default nav-btn action.
    if (button == "home") label = core_._tkT("nav.home", "Accueil");
    if (button == "stats") label = core_._tkT("nav.stats", "Stats");
    if (button == "compet") label = core_._tkT("nav.compet", "Compét.");
    if (button == "club") label = core_._tkT("nav.club", "Club");
    if (button == "plus") label = core_._tkT("nav.more", "Plus");
    if (button == "match") {
      label = core_._tkT("nav.match", "Match");
      action = "nav-match";
    }
    if (button == "profile") {
      label = profileLabel();
      action = "nav-profile";
    }
    const bool on = button == highlighted;
    std::string cssClass = "bnav-btn";
    if (button == "match") cssClass += " bnav-match";
    if (on) cssClass += " active";
    const std::string id = "bnav-" + std::string(button);
    // Every button sends its name as the section. The match and profile handlers ignore it, and
    // nav-btn uses it to choose home, plus or a section.
    const std::string args = Json{{"section", std::string(button)}}.dump();
    h.open("button", {{"id", id}, {"class", cssClass}, {"data-action", action},
                      {"data-args", args},
                      {"aria-current", on ? std::optional<std::string_view>("page") : std::nullopt}})
        .open("span", {{"class", "bnav-icon"}})
        .rawHtml(nav::navIcon(button));
    if (button == "match" && matchLive_) {
      h.element("span", {{"class", "bnav-dot"}, {"aria-hidden", "true"}}, "");
    }
    // The bottom badge is the sum of all counters whose views map to this button.
    badge(h, "bnav-badge", bottomBadgeCount(button));
    h.close("span").element("span", {{"class", "bnav-label"}}, label);
    // LIVE shows while a match runs, and also whenever the console is on screen even without a
    // running match.
    if (button == "match" && (matchLive_ || console)) {
      h.element("span", {{"class", "bnav-live"}}, core_._tkT("x.6990f01a", "LIVE"));
    }
    h.close("button");
  }
  h.close("nav");
}

}  // namespace troka
