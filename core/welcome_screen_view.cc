/*
 * Renders the signed-out screen into an Html builder, but only while it is visible. It writes a
 * language chip, the brand block, four slides from a fixed table, one dot button per slide and the
 * three action buttons. Each visible text goes through the core's translator with its French
 * fallback. The data-action names on the buttons match the handlers WelcomeScreen registers, so a
 * dot click sends its index back as the "slide" argument. The carousel element names the action
 * the page uses to report swipes.
 */
#include <string>

#include "base/html.h"
#include "core/core.h"
#include "core/language_picker.h"
#include "core/welcome_screen.h"

namespace troka {
namespace {

// Each text carries its translation key next to its French fallback; icon names one of the
// drawings slideIcon returns.
struct Slide {
  const char* titleKey;
  const char* title;
  const char* textKey;
  const char* text;
  const char* icon;  // a small inline drawing of our own, see slideIcon()
};

// The table is sized by kSlides, so both render loops can index it for every slide. Adding a slide
// means raising kSlides and adding an entry here.
constexpr Slide kSlideContent[WelcomeScreen::kSlides] = {
    {"x.f342a6e4", "Le compte se crée avec le club", "x.ed000f23",
     "Votre club vous envoie une invitation : ouvrez-la pour créer votre compte.", "key"},
    {"x.4f1afbc0", "Suivre chaque match en direct", "x.6a0ee87c",
     "Marquez chaque action depuis le banc : tirs, rebonds, passes, fautes et temps de jeu.", "court"},
    {"x.eb4dce2f", "Des statistiques prêtes après le match", "x.5413dad0",
     "Feuille de match, évaluations, cinq de départ et +/- calculés automatiquement.", "chart"},
    {"x.338bcc7c", "Toute l’équipe au même endroit", "x.cd4477a3",
     "Calendrier, convocations, entraînements, vidéo et messages partagés avec les joueurs.", "team"},
};

// Line drawings for the slides (our own, 48×48, stroke in the current colour).
const char* slideIcon(std::string_view name) {
  if (name == "key") {
    return "<svg viewBox=\"0 0 48 48\" aria-hidden=\"true\"><circle cx=\"16\" cy=\"24\" r=\"8\"/>"
           "<path d=\"M24 24h18M36 24v7M42 24v5\"/></svg>";
  }
  if (name == "court") {
    return "<svg viewBox=\"0 0 48 48\" aria-hidden=\"true\"><rect x=\"4\" y=\"10\" width=\"40\" "
           "height=\"28\" rx=\"2\"/><path d=\"M24 10v28\"/><circle cx=\"24\" cy=\"24\" r=\"5\"/>"
           "<path d=\"M4 18h6v12H4M44 18h-6v12h6\"/></svg>";
  }
  if (name == "chart") {
    return "<svg viewBox=\"0 0 48 48\" aria-hidden=\"true\"><path d=\"M6 42h36\"/>"
           "<rect x=\"10\" y=\"26\" width=\"6\" height=\"16\"/><rect x=\"21\" y=\"16\" width=\"6\" "
           "height=\"26\"/><rect x=\"32\" y=\"8\" width=\"6\" height=\"34\"/></svg>";
  }
  // Any name other than key, court or chart gets the two-figure drawing, which the "team" slide
  // uses.
  return "<svg viewBox=\"0 0 48 48\" aria-hidden=\"true\"><circle cx=\"16\" cy=\"17\" r=\"6\"/>"
         "<circle cx=\"32\" cy=\"17\" r=\"6\"/><path d=\"M5 40c0-7 5-12 11-12s11 5 11 12M21 40c0-7 "
         "5-12 11-12s11 5 11 12\"/></svg>";
}

}  // namespace

void WelcomeScreen::render(Html& h) const {
  // A hidden screen adds no markup at all.
  if (!visible_) return;
  h.open("section", {{"id", "welcome-screen"}, {"class", "welcome-screen"}});
  const std::string lang(core_.i18n().getLang());
  // The chip shows flagSvg's drawing and the code of the current language, and opens the language
  // picker through its action.
  h.open("button", {{"id", "welcome-language"}, {"class", "lang-chip"},
                    {"data-action", "language-open"},
                    {"aria-label", core_._tkT("lang.title", "Langue")}})
      .rawHtml(flagSvg(lang))
      .element("span", {}, lang)
      .close("button");
  h.open("div", {{"class", "welcome-brand"}})
      .empty("img", {{"src", "assets/images/logo.svg"}, {"alt", ""}, {"class", "welcome-logo"}})
      .element("h1", {{"class", "welcome-title"}}, core_._tkT("x.60405b64", "Bienvenue sur TROKA"))
      .element("p", {{"class", "welcome-tagline"}},
               core_._tkT("x.40453489", "Tracker basket pour clubs amateurs et semi-pros."))
      .close("div");

  // data-report names the action the page sends with the slide a swipe lands on; the constructor
  // handles it as welcome-scrolled.
  h.open("div", {{"id", "welcome-carousel"}, {"class", "welcome-carousel"},
                 {"data-hook", "carousel"}, {"data-report", "welcome-scrolled"}});
  for (int i = 0; i < kSlides; ++i) {
    const Slide& s = kSlideContent[i];
    // Slides are written in table order, each with its zero-based index.
    h.open("article", {{"class", "welcome-slide"}, {"data-index", std::to_string(i)}})
        .open("div", {{"class", "welcome-slide-icon"}})
        .rawHtml(slideIcon(s.icon))
        .close("div")
        .element("h2", {}, core_._tkT(s.titleKey, s.title))
        .element("p", {}, core_._tkT(s.textKey, s.text))
        .close("article");
  }
  h.close("div");

  h.open("div", {{"class", "welcome-dots"}, {"role", "tablist"}});
  for (int i = 0; i < kSlides; ++i) {
    const std::string index = std::to_string(i);
    // The args are JSON, for example {"slide":2} for the third dot, which the welcome-slide
    // handler reads back as an integer.
    const std::string args = "{\"slide\":" + index + "}";
    // The active class and aria-selected come from slide_ at render time, so a swipe or timer
    // advance shows here only on the next render.
    h.element("button", {{"class", i == slide_ ? "welcome-dot active" : "welcome-dot"},
                         {"data-action", "welcome-slide"}, {"data-args", args},
                         {"aria-label", std::to_string(i + 1)},
                         {"aria-selected", i == slide_ ? "true" : "false"}, {"role", "tab"}},
              "");
  }
  h.close("div");

  // These data-action names must match the ones the constructor registers, or the clicks reach no
  // handler.
  h.open("div", {{"class", "welcome-actions"}})
      .element("button", {{"id", "welcome-login"}, {"class", "btn btn-primary btn-lg"},
                          {"data-action", "trokaWelcomeLogin"}},
               core_._tkT("auth.login", "Se connecter"))
      .element("button", {{"id", "welcome-create"}, {"class", "btn btn-secondary btn-lg"},
                          {"data-action", "trokaWelcomeCreate"}},
               core_._tkT("home.createClub", "Créer mon club"))
      .element("button", {{"id", "welcome-demo"}, {"class", "btn btn-ghost btn-lg"},
                          {"data-action", "trokaWelcomeDemo"}},
               core_._tkT("home.seeDemo", "Voir la démo"))
      .close("div");
  h.close("section");
}

}  // namespace troka
