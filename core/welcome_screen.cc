/*
 * Runs the signed-out screen's actions and carousel timing. show() arms a one-shot start timer; if
 * the screen is still visible when it fires, startTimer() begins the repeating advance. Each
 * advance or dot jump goes through goTo(), which moves the page's carousel through the "hook"
 * command. hide() cancels both timers, while swipe reports only update slide_.
 */
#include "core/welcome_screen.h"

#include "core/core.h"
#include "core/dialogs.h"

namespace troka {

WelcomeScreen::WelcomeScreen(Core& core) : core_(core) {
  core.onAction("trokaWelcomeLogin", [this](const PageEvent&) {
    // A set callback replaces the fallback toast entirely.
    if (onLogin) return onLogin();
    core_.showToast(core_._tkT("x.a21f1758", "La connexion n'est pas encore disponible sur cette installation."), "warning");
  });
  core.onAction("trokaWelcomeCreate", [this](const PageEvent&) { createClub(); });
  core.onAction("trokaWelcomeDemo", [this](const PageEvent&) {
    if (onDemo) return onDemo();
    core_.showToast(core_._tkT("x.e40a1750", "La démo n'est pas encore disponible sur cette installation."), "warning");
  });
  // A dot: a manual jump, which restarts the 9-second timer.
  core.onAction("welcome-slide", [this](const PageEvent& e) {
    const std::string raw = e.arg("slide");
    if (raw.empty()) return;
    // goTo ignores an out-of-range index, but the timer restarts anyway.
    goTo(std::stoi(raw), true);
    startTimer();
  });
  // The page reports where a swipe left the carousel: the dots follow.
  core.onAction("welcome-scrolled", [this](const PageEvent& e) {
    const std::string raw = e.arg("slide");
    if (raw.empty()) return;
    const int s = std::stoi(raw);
    // No hook is sent because the page has already scrolled there; only slide_, and the dots on
    // the next render, change.
    if (s >= 0 && s < kSlides) slide_ = s;
  });
}

void WelcomeScreen::show() {
  visible_ = true;
  // Cancelling first keeps repeated show() calls from leaving an older start timer running.
  core_.cancel(startTimer_);
  startTimer_ = core_.after(kStartDelay, [this] {
    // The one-shot has fired, so its id is dropped before anything else uses it.
    startTimer_ = 0;
    if (visible_) startTimer();
  });
}

void WelcomeScreen::hide() {
  visible_ = false;
  core_.cancel(timer_);
  core_.cancel(startTimer_);
  timer_ = startTimer_ = 0;
}

void WelcomeScreen::startTimer() {
  // Cancelling first keeps a single repeating timer, so each jump restarts the wait instead of
  // adding a second advance.
  core_.cancel(timer_);
  timer_ = core_.every(kAdvance, [this] {
    // For example, from slide 3 the next slide is (3 + 1) % 4 = 0.
    if (visible_) goTo((slide_ + 1) % kSlides, true);
  });
}

void WelcomeScreen::goTo(int slide, bool smooth) {
  if (slide < 0 || slide >= kSlides) return;
  slide_ = slide;
  core_.command("hook", {{"name", "carouselGo"},
                         {"selector", "#welcome-carousel"},
                         {"index", slide},
                         {"smooth", smooth}});
}

void WelcomeScreen::createClub() {
  if (onCreateClub) return onCreateClub();
  const std::string& url = core_.settings().clubCreationUrl;
  // An empty address means the installation has none, so the alert explains the command instead.
  if (!url.empty()) {
    core_.command("navigate", {{"url", url}, {"newTab", true}});
    return;
  }
  core_.dialogs().customAlert(core_._tkT(
      "x.72f90019",
      "Cette installation de TROKA est hébergée par votre club. Pour créer un club, "
      "l'administrateur du serveur lance : troka club create --id <identifiant> --name <nom> "
      "--admin-email <e-mail>, puis envoie le lien d'invitation affiché."));
}

}  // namespace troka
