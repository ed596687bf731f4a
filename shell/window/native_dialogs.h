#pragma once
// Native GTK dialogs of the shell: message dialogs titled "TROKA" and the two file pickers. Each
// call blocks its caller until the user answers; from a background thread the dialog is driven on
// the main loop meanwhile. `parent` is the main window (a GtkWindow*), or null.

#include <optional>
#include <string>

#include "shell/bridge/clip_commands.h"

namespace troka::shell {

// A one-button message dialog.
void showMessage(void* parent, const std::string& text);
// A two-button dialog; true for `accept`.
bool askConfirm(void* parent, const std::string& text, const std::string& accept,
                const std::string& decline);

class GtkFilePickers : public FilePickers {
 public:
  explicit GtkFilePickers(void* parent) : parent_(parent) {}
  Result<std::optional<std::string>> pickVideo() override;
  Result<std::optional<std::string>> pickDirectory() override;
  Result<std::optional<std::string>> pickSavePath(const std::string& suggestedName) override;

 private:
  void* parent_;
};

}  // namespace troka::shell
