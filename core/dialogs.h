#pragma once
// The in-page alert, confirm and prompt panels: the only dialogs the core uses for its own
// questions, whatever the host. One panel of each kind; opening one again replaces its content.

#include <functional>
#include <optional>
#include <string>

namespace troka {

class Core;
class Html;

struct ConfirmOptions {
  // false: the yellow style with "Continuer"; true: the red style with "Confirmer".
  bool danger = true;
  std::string yesLabel;  // replaces the default label when not empty
};

class Dialogs {
 public:
  explicit Dialogs(Core& core);

  // customAlert(text): shows the alert panel with the text, emoji removed.
  void customAlert(const std::string& text);
  // customConfirm(text, onYes, options): yes hides the panel then runs onYes; no only hides it.
  void customConfirm(const std::string& text, std::function<void()> onYes,
                     ConfirmOptions options = {});
  // customPrompt(text, hint, initial, onValue): yes calls onValue with the trimmed value, only
  // when it is not empty; the field gets the focus 100 ms after the panel shows.
  void customPrompt(const std::string& text, const std::string& hint, const std::string& initial,
                    std::function<void(const std::string&)> onValue);

  bool alertOpen() const { return alert_.has_value(); }
  bool confirmOpen() const { return confirm_.has_value(); }
  bool promptOpen() const { return prompt_.has_value(); }

  void render(Html& html) const;

 private:
  struct Confirm {
    std::string text;
    ConfirmOptions options;
    std::function<void()> onYes;
  };
  struct Prompt {
    std::string text, hint, initial;
    std::function<void(const std::string&)> onValue;
    int generation;  // lets the page tell a new prompt from the previous one
  };

  Core& core_;
  std::optional<std::string> alert_;
  std::optional<Confirm> confirm_;
  std::optional<Prompt> prompt_;
  int promptGeneration_ = 0;
};

}  // namespace troka
