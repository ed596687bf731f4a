#pragma once
// The signed-out start screen: a carousel of four slides and three actions ("Se connecter",
// "Créer mon club", "Voir la démo"). The carousel advances every 9 s while it is visible, wrapping
// round; a jump to a slide restarts that timer; swipes only move the dots.

#include <functional>

#include "base/scheduler.h"

namespace troka {

class Core;
class Html;

class WelcomeScreen {
 public:
  static constexpr Millis kAdvance{9000};
  static constexpr Millis kStartDelay{50};
  static constexpr int kSlides = 4;

  explicit WelcomeScreen(Core& core);

  // showWelcomeScreen(): shows the screen; the carousel starts 50 ms later.
  void show();
  void hide();
  bool visible() const { return visible_; }
  int slide() const { return slide_; }

  // Actions of the three buttons. The accounts module sets `onLogin` and `onDemo`; until then
  // they tell the user the feature is not available on this installation.
  std::function<void()> onLogin;
  std::function<void()> onDemo;
  // "Créer mon club": `onCreateClub` when set (the accounts module, on a device whose own service
  // creates clubs), else the club-creation address when the installation has one, otherwise
  // explains how an administrator creates a club on a self-hosted service.
  std::function<void()> onCreateClub;
  void createClub();

  void render(Html& html) const;

 private:
  void startTimer();
  void goTo(int slide, bool smooth);

  Core& core_;
  bool visible_ = false;
  int slide_ = 0;
  TimerId timer_ = 0;
  TimerId startTimer_ = 0;
};

}  // namespace troka
