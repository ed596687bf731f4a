/*
 * Gives bytes the application made to the user. Without the shell bridge it asks the core for a
 * browser download of a base64 data URL. With the bridge it calls the shell's save command and
 * reports the answer in a toast.
 */
#include "core/file_save.h"

#include "base/base64.h"
#include "core/core.h"

namespace troka {

void saveFile(Core& core, const std::string& name, const std::string& mime, const std::string& bytes) {
  // Without the bridge the whole file is inlined into the URL, so base64 makes the address about a
  // third larger than the file.
  if (!core.settings().shellBridge) {
    core.command("download", {{"url", "data:" + mime + ";base64," + base64Encode(bytes)}, {"filename", name}});
    return;
  }
  // The callback captures `core` by reference, so the core must outlive the shell's answer. A
  // failure toast shows for 5000 ms. A success toast appears only when the answer holds a string
  // `path`; any other answer shows nothing.
  core.invokeShell("troka_save_file", {{"name", name}, {"mime", mime}, {"data", base64Encode(bytes)}},
                   [&core](Result<Json> answer) {
                     if (!answer) {
                       core.showToast(core._tkT("file.saveFailed", "Le fichier n'a pas pu être enregistré : ") +
                                          answer.error().message,
                                      "error", 5000);
                       return;
                     }
                     const Json path = answer->value("path", Json());
                     if (path.is_string())
                       core.showToast(core._tkT("file.saved", "Fichier enregistré : ") + path.get<std::string>(),
                                      "success");
                   });
}

}  // namespace troka
