#include "base/html.h"
#include "core/app_shell.h"
#include "core/core.h"
#include "core/language_picker.h"

namespace troka {

void AppShell::render(Html& h) const {
  const ClubConfig& club = core_.CLUB_CONFIG;
  h.open("div", {{"id", "fm-app-shell"}, {"class", booted_ ? "fm-app-shell visible" : "fm-app-shell"},
                 Attr::when("hidden", !booted_)});
  if (booted_) {
    h.open("header", {{"id", "fm-status-bar"}, {"class", "fm-status-bar"}})
        .empty("img", {{"id", "fm-status-logo"}, {"class", "fm-status-logo"}, {"src", club.logo},
                       {"alt", ""}})
        .element("span", {{"id", "fm-status-club"}},
                 club.shortName.empty() ? club.name : club.shortName)
        .element("span", {{"id", "brand-navbar"}}, "")
        .open("button", {{"class", "lang-chip"}, {"data-action", "language-open"},
                         {"aria-label", core_._tkT("lang.title", "Langue")}})
        .rawHtml(flagSvg(core_.i18n().getLang()))
        .element("span", {}, core_.i18n().getLang())
        .close("button")
        .close("header");
    h.open("main", {{"id", "fm-views-container"}, {"class", "fm-views-container"}});
    h.open("section", {{"id", "home-view"}, {"class", "view active"}})
        .element("h1", {{"class", "view-title"}}, core_._tkT("nav.home", "Accueil"))
        .element("div", {{"id", "home-widgets"}, {"class", "home-widgets"}}, "")
        .close("section");
    h.close("main");
  }
  h.close("div");
}

}  // namespace troka
