/*
 * Keeps the state of the three in-page panels and answers their buttons: each custom* call stores
 * a panel's content, the registered actions clear it, and render draws whatever is stored at the
 * next flush. The callback is moved out and the panel reset before it runs, so a callback that
 * opens a new dialog of the same kind keeps it open.
 */
#include "core/dialogs.h"

#include "base/strings.h"
#include "core/core.h"
#include "core/text_helpers.h"

namespace troka {

Dialogs::Dialogs(Core& core) : core_(core) {
  core.onAction("alert-ok", [this](const PageEvent&) { alert_.reset(); });
  core.onAction("confirm-no", [this](const PageEvent&) { confirm_.reset(); });
  core.onAction("confirm-yes", [this](const PageEvent&) {
    if (!confirm_) return;
    auto onYes = std::move(confirm_->onYes);
    confirm_.reset();
    if (onYes) onYes();
  });
  core.onAction("prompt-no", [this](const PageEvent&) { prompt_.reset(); });
  core.onAction("prompt-yes", [this](const PageEvent& e) {
    if (!prompt_) return;
    const std::string value = trim(e.arg("value"));
    auto onValue = std::move(prompt_->onValue);
    prompt_.reset();
    // An empty or whitespace-only answer closes the panel without calling onValue.
    if (!value.empty() && onValue) onValue(value);
  });
}

void Dialogs::customAlert(const std::string& text) { alert_ = stripEmoji(text); }

void Dialogs::customConfirm(const std::string& text, std::function<void()> onYes,
                            ConfirmOptions options) {
  confirm_ = Confirm{text, std::move(options), std::move(onYes)};
}

void Dialogs::customPrompt(const std::string& text, const std::string& hint,
                           const std::string& initial,
                           std::function<void(const std::string&)> onValue) {
  prompt_ = Prompt{text, hint, initial, std::move(onValue), ++promptGeneration_};
  core_.command("focus", {{"selector", "#custom-prompt-input"}, {"delay", core_.scaled(Millis(100)).count()}});
}

}  // namespace troka
