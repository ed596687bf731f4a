/*
 * Connects the language page's actions to the picker and builds the flag drawings its buttons
 * show. The constructor registers three actions on Core. open and close flip open_, which render
 * reads. choose switches the language through Core's i18n, and while a match is running it asks
 * through a confirm dialog first.
 */
#include "core/language_picker.h"

#include "core/core.h"
#include "core/dialogs.h"

namespace troka {

LanguagePicker::LanguagePicker(Core& core) : core_(core) {
  // Each handler captures this, so the picker must outlive Core's dispatch of these actions.
  core.onAction("language-open", [this](const PageEvent&) { open(); });
  core.onAction("language-close", [this](const PageEvent&) { close(); });
  core.onAction("language-choose", [this](const PageEvent& e) { choose(e.arg("code")); });
}

void LanguagePicker::open() { open_ = true; }
void LanguagePicker::close() { open_ = false; }

void LanguagePicker::choose(const std::string& code) {
  // An unknown code and the active one both return here, so picking the current language again
  // never starts a switch.
  if (!TROKA_I18N::isCode(code) || code == core_.i18n().getLang()) return;
  // code is copied into the lambda because the confirm dialog may call it after choose has
  // returned.
  auto apply = [this, code] { core_.i18n().setLang(code); };
  if (core_.matchInProgress()) {
    core_.dialogs().customConfirm(
        core_._tkT("settings.langDuringMatch",
                   "Un match est en cours. Changer de langue recharge l’application. Continuer ?"),
        apply, ConfirmOptions{.danger = false});
    return;
  }
  apply();
}

std::string flagSvg(std::string_view code) {
  const char* open = "<svg class=\"lang-flag\" viewBox=\"0 0 24 16\" width=\"24\" height=\"16\" aria-hidden=\"true\">";
  std::string body;
  if (code == "fr" || code == "it") {
    const bool fr = code == "fr";
    body = std::string("<rect width=\"8\" height=\"16\" fill=\"") + (fr ? "#0055a4" : "#009246") +
           "\"/><rect x=\"8\" width=\"8\" height=\"16\" fill=\"#fff\"/><rect x=\"16\" width=\"8\" "
           "height=\"16\" fill=\"" + (fr ? "#ef4135" : "#ce2b37") + "\"/>";
  } else if (code == "es") {
    body = "<rect width=\"24\" height=\"16\" fill=\"#c60b1e\"/>"
           "<rect y=\"4\" width=\"24\" height=\"8\" fill=\"#ffc400\"/>";
  } else if (code == "en") {
    body = "<rect width=\"24\" height=\"16\" fill=\"#012169\"/>"
           "<path d=\"M0 0L24 16M24 0L0 16\" stroke=\"#fff\" stroke-width=\"3\"/>"
           "<path d=\"M12 0v16M0 8h24\" stroke=\"#fff\" stroke-width=\"5\"/>"
           "<path d=\"M12 0v16M0 8h24\" stroke=\"#c8102e\" stroke-width=\"3\"/>";
  } else if (code == "tr") {
    body = "<rect width=\"24\" height=\"16\" fill=\"#e30a17\"/>"
           "<circle cx=\"9\" cy=\"8\" r=\"4\" fill=\"#fff\"/>"
           "<circle cx=\"10.5\" cy=\"8\" r=\"3.2\" fill=\"#e30a17\"/>"
           "<path d=\"M13.6 8l2.6-.85-1.6 2.2V6.65l1.6 2.2z\" fill=\"#fff\"/>";
  } else {
    // An unknown code yields an empty string, which the page inserts as no markup.
    return {};
  }
  return open + body + "</svg>";
}

}  // namespace troka
