#pragma once
// The boot overlay ("troka-splash") that hides the page until its first real screen is painted.
// It always goes away: after 12 s when no sign-in is in progress, and after 45 s whatever happens;
// while a sign-in is busy it re-probes every 3 s. A hint appears after 5 s. Hiding fades it out
// over 350 ms before it leaves the layout.

#include <string>

#include "base/scheduler.h"

namespace troka {

class Core;
class Html;

class BootOverlay {
 public:
  static constexpr Millis kSafety{12000};
  static constexpr Millis kCeiling{45000};
  static constexpr Millis kReprobe{3000};
  static constexpr Millis kHint{5000};
  static constexpr Millis kFade{350};

  enum class State { kShown, kHiding, kHidden };

  explicit BootOverlay(Core& core) : core_(core) {}

  // showSplash(): shows the overlay and arms the hard deadline, the safety and the hint timers.
  void showSplash();
  // hideSplash(): cancels both timers, hides the hint and fades the overlay out.
  void hideSplash();

  State state() const { return state_; }
  bool hintVisible() const { return hint_; }

  // The overlay element, as index.html also serves it before the core connects.
  void render(Html& html) const;

 private:
  void onSafety();

  Core& core_;
  State state_ = State::kShown;
  bool hint_ = false;
  std::int64_t deadline_ = 0;
  TimerId safetyTimer_ = 0;
  TimerId hintTimer_ = 0;
  TimerId fadeTimer_ = 0;
};

// The overlay's markup for a state; `hintText` is the translated "Connexion en cours…".
void renderSplash(Html& html, BootOverlay::State state, bool hintVisible,
                  const std::string& hintText);

}  // namespace troka
