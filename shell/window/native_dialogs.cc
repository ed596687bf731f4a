/*
 * Builds GTK message dialogs and native file choosers inside `runOnMainThread`, so each one runs
 * on the main loop. Results are written into captured locals and returned after the blocking call.
 * When TROKA_TEST_DIALOG_REPLY is set, an AutoReply record on the dialog's stack frame is attached
 * to the dialog's "map" signal. It answers 300 ms after the dialog appears.
 */
#include "shell/window/native_dialogs.h"

#include <gtk/gtk.h>

#include <cstring>

#include "base/log.h"
#include "shell/window/main_thread.h"

namespace troka::shell {
namespace {

// Test setting TROKA_TEST_DIALOG_REPLY ("accept" or "decline"): every message dialog is answered
// by itself a moment after it is on screen, and says so in the log with its text. Unset, dialogs
// wait for the user.
struct AutoReply {
  GtkDialog* dialog = nullptr;
  int response = GTK_RESPONSE_NONE;
  std::string text;
  std::string button;
  guint timer = 0;
};

void answerWhenShown(GtkWidget*, gpointer data) {
  auto* reply = static_cast<AutoReply*>(data);
  // A pending timeout already exists if the dialog is mapped again, so no second answer is armed.
  if (reply->timer != 0) return;
  reply->timer = g_timeout_add(
      300,
      [](gpointer data) -> gboolean {
        auto* reply = static_cast<AutoReply*>(data);
        reply->timer = 0;
        log::info("shell", "dialogue « " + reply->text + " » : réponse automatique « " +
                               reply->button + " »");
        // This makes the blocked `gtk_dialog_run` return the chosen response.
        gtk_dialog_response(reply->dialog, reply->response);
        return G_SOURCE_REMOVE;
      },
      reply);
}

// Returns the GTK response id. Closing the window returns something other than
// GTK_RESPONSE_ACCEPT, which `askConfirm` reads as false.
int runMessageDialog(void* parent, const std::string& text, const char* accept,
                     const char* decline) {
  int response = GTK_RESPONSE_NONE;
  runOnMainThread([&] {
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL,
                                               decline ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "TROKA");
    // The decline button is added before accept, so accept comes last.
    if (decline) gtk_dialog_add_button(GTK_DIALOG(dialog), decline, GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), accept, GTK_RESPONSE_ACCEPT);
    // Pressing Enter chooses accept.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    AutoReply reply;
    if (const char* wanted = g_getenv("TROKA_TEST_DIALOG_REPLY")) {
      // A one-button dialog always answers accept. With two buttons only the exact value "decline"
      // rejects; any other value, such as "no", accepts.
      const bool accepts = !decline || std::strcmp(wanted, "decline") != 0;
      reply = {GTK_DIALOG(dialog), accepts ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT, text,
               accepts ? accept : decline, 0};
      g_signal_connect(dialog, "map", G_CALLBACK(answerWhenShown), &reply);
    }
    response = gtk_dialog_run(GTK_DIALOG(dialog));
    // If the user answered first, the pending timeout is removed so it cannot fire on the
    // destroyed dialog or on `reply` after this frame ends.
    if (reply.timer != 0) g_source_remove(reply.timer);
    gtk_widget_destroy(dialog);
  });
  return response;
}

// Returns an empty optional when the picker is cancelled or the selection has no local filename.
// `suggestedName` is used only by save choosers.
std::optional<std::string> runChooser(void* parent, const char* title, GtkFileChooserAction action,
                                      bool videoFilter, const std::string& suggestedName = "") {
  std::optional<std::string> chosen;
  runOnMainThread([&] {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title, GTK_WINDOW(parent), action, nullptr, nullptr);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      // Save choosers ask before overwriting and pre-fill the suggested file name.
      gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggestedName.c_str());
    }
    if (videoFilter) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, "Vidéo");
      // Patterns are added in lower and upper case, for example "*.mp4" and "*.MP4".
      for (const char* ext : {"mp4", "mov", "m4v", "mkv", "avi", "webm"}) {
        gtk_file_filter_add_pattern(filter, (std::string("*.") + ext).c_str());
        std::string upper = std::string("*.") + ext;
        for (auto& ch : upper) ch = static_cast<char>(g_ascii_toupper(ch));
        gtk_file_filter_add_pattern(filter, upper.c_str());
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      // GTK hands over an owned string, which is copied and then freed with `g_free`.
      if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
        chosen = path;
        g_free(path);
      }
    }
    g_object_unref(chooser);
  });
  return chosen;
}

}  // namespace

void showMessage(void* parent, const std::string& text) {
  runMessageDialog(parent, text, "OK", nullptr);
}

bool askConfirm(void* parent, const std::string& text, const std::string& accept,
                const std::string& decline) {
  // The `std::string` arguments outlive the blocking call, so their `c_str` pointers stay valid
  // while the dialog uses them.
  return runMessageDialog(parent, text, accept.c_str(), decline.c_str()) == GTK_RESPONSE_ACCEPT;
}

// The optional converts into a Result: these pickers report no error, and cancelling gives an
// empty optional.
Result<std::optional<std::string>> GtkFilePickers::pickVideo() {
  return runChooser(parent_, "TROKA — indique le fichier vidéo du match (la source à découper)",
                    GTK_FILE_CHOOSER_ACTION_OPEN, true);
}

Result<std::optional<std::string>> GtkFilePickers::pickDirectory() {
  return runChooser(parent_, "TROKA — dossier où déposer les vidéos exportées",
                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false);
}

Result<std::optional<std::string>> GtkFilePickers::pickSavePath(const std::string& suggestedName) {
  return runChooser(parent_, "TROKA — enregistrer le fichier", GTK_FILE_CHOOSER_ACTION_SAVE, false, suggestedName);
}

}  // namespace troka::shell
