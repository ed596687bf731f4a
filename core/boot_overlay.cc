/*
 * Runs the boot overlay's life: showSplash arms the timers, onSafety decides whether to hide or
 * re-probe, and hideSplash fades the overlay out. The state moves from kShown to kHiding, then to
 * kHidden once the 350 ms fade ends. While TROKA_LOGIN_BUSY holds and the scheduler time is before
 * deadline_, each safety probe shows the hint and re-arms itself for 3 s.
 */
#include "core/boot_overlay.h"

#include "base/html.h"
#include "core/core.h"

namespace troka {

void BootOverlay::showSplash() {
  // Cancelling first makes a repeated showSplash restart every timer instead of stacking them.
  core_.cancel(safetyTimer_);
  core_.cancel(hintTimer_);
  core_.cancel(fadeTimer_);
  state_ = State::kShown;
  hint_ = false;
  // The deadline is set once here. With a 45 s ceiling, a busy sign-in is probed at 12, 15 … 42 s,
  // and the probe at 45 s finds now no longer below the deadline, so it hides.
  deadline_ = core_.scheduler().now() + core_.scaled(kCeiling).count();
  safetyTimer_ = core_.after(kSafety, [this] { onSafety(); });
  hintTimer_ = core_.after(kHint, [this] { hint_ = true; });
}

void BootOverlay::onSafety() {
  // The firing timer is spent, so its id is zeroed before a new probe is possibly armed.
  safetyTimer_ = 0;
  if (core_.TROKA_LOGIN_BUSY && core_.scheduler().now() < deadline_) {
    hint_ = true;
    safetyTimer_ = core_.after(kReprobe, [this] { onSafety(); });
    return;
  }
  hideSplash();
}

void BootOverlay::hideSplash() {
  core_.cancel(safetyTimer_);
  core_.cancel(hintTimer_);
  safetyTimer_ = hintTimer_ = 0;
  hint_ = false;
  // Repeated calls only clear the timers and hint. The fade starts just once, from kShown.
  if (state_ != State::kShown) return;
  state_ = State::kHiding;
  fadeTimer_ = core_.after(kFade, [this] {
    fadeTimer_ = 0;
    state_ = State::kHidden;
  });
}

void BootOverlay::render(Html& h) const {
  renderSplash(h, state_, hint_, core_._tkT("x.9122ea5f", "Connexion en cours…"));
}

void renderSplash(Html& h, BootOverlay::State state, bool hintVisible,
                  const std::string& hintText) {
  using State = BootOverlay::State;
  // Maps the three states to cumulative classes: kHidden keeps "hiding" and adds "gone".
  const char* cls = state == State::kShown    ? "troka-splash"
                    : state == State::kHiding ? "troka-splash hiding"
                                              : "troka-splash hiding gone";
  h.open("div", {{"id", "troka-splash"}, {"class", cls},
                 {"aria-hidden", state == State::kShown ? "false" : "true"}});
  h.open("div", {{"class", "troka-splash-glow"}})
      .empty("img", {{"class", "troka-splash-logo"}, {"src", "assets/images/logo.svg"},
                     {"alt", "TROKA"}})
      .close("div");
  h.element("div", {{"id", "troka-splash-hint"}, {"class", hintVisible ? "visible" : ""},
                    {"role", "status"}},
            hintText);
  h.close("div");
}

}  // namespace troka
