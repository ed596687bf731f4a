/*
 * Writes the language page into Html, but only while the picker is open. The page has a header
 * with a close button, the current-language line, one button per LANGS entry and a restart note.
 * Each button carries a language-choose action whose data-args JSON holds the code that choose
 * receives.
 */
#include "base/html.h"
#include "core/core.h"
#include "core/language_picker.h"

namespace troka {

void LanguagePicker::render(Html& h) const {
  if (!open_) return;
  const std::string active(core_.i18n().getLang());
  // Null when the active code has no LANGS entry; the current-language line then shows the raw
  // code.
  const Language* current = TROKA_I18N::language(active);
  h.open("section", {{"id", "settings-page-language"}, {"class", "settings-page"},
                     {"role", "dialog"}, {"aria-modal", "true"}});
  h.open("div", {{"class", "settings-page-card"}});
  h.open("header", {{"class", "settings-page-header"}})
      .element("h2", {}, core_._tkT("lang.title", "Langue"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "language-close"}},
               core_._tkT("common.close", "Fermer"))
      .close("header");
  h.open("p", {{"class", "settings-language-current-line"}})
      .text(core_._tkT("lang.current", "Langue actuelle"))
      .text(" : ")
      .element("strong", {{"id", "settings-language-current"}},
               current ? current->nativeName : std::string_view(active))
      .close("p");
  h.open("div", {{"id", "settings-language-list"}, {"class", "settings-language-list"}});
  for (const Language& lang : TROKA_I18N::LANGS) {
    const bool on = lang.code == active;
    const std::string args = "{\"code\":\"" + std::string(lang.code) + "\"}";
    h.open("button", {{"class", on ? "lang-option active" : "lang-option"},
                      {"data-action", "language-choose"}, {"data-args", args},
                      {"data-lang", lang.code}, {"aria-pressed", on ? "true" : "false"}})
        .rawHtml(flagSvg(lang.code))
        .element("span", {{"class", "lang-name"}}, lang.nativeName)
        .element("span", {{"class", "lang-code"}}, lang.code);
    // Only the active button gets the check mark. aria-pressed already tells assistive tools which
    // button is active, so the mark is hidden from them.
    if (on) h.element("span", {{"class", "lang-check"}, {"aria-hidden", "true"}}, "✓");
    h.close("button");
  }
  h.close("div");
  h.element("p", {{"class", "settings-note"}},
            core_._tkT("settings.langNote", "L’application redémarre pour appliquer la langue."));
  // Closes the card div and then the section, in reverse order of their opening.
  h.close("div").close("section");
}

}  // namespace troka
