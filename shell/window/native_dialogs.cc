#include "shell/window/native_dialogs.h"

#include <gtk/gtk.h>

#include "shell/window/main_thread.h"

namespace troka::shell {
namespace {

int runMessageDialog(void* parent, const std::string& text, const char* accept,
                     const char* decline) {
  int response = GTK_RESPONSE_NONE;
  runOnMainThread([&] {
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL,
                                               decline ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "TROKA");
    if (decline) gtk_dialog_add_button(GTK_DIALOG(dialog), decline, GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), accept, GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
  return response;
}

std::optional<std::string> runChooser(void* parent, const char* title, GtkFileChooserAction action,
                                      bool videoFilter) {
  std::optional<std::string> chosen;
  runOnMainThread([&] {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title, GTK_WINDOW(parent), action, nullptr, nullptr);
    if (videoFilter) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, "Vidéo");
      for (const char* ext : {"mp4", "mov", "m4v", "mkv", "avi", "webm"}) {
        gtk_file_filter_add_pattern(filter, (std::string("*.") + ext).c_str());
        std::string upper = std::string("*.") + ext;
        for (auto& ch : upper) ch = static_cast<char>(g_ascii_toupper(ch));
        gtk_file_filter_add_pattern(filter, upper.c_str());
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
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
  return runMessageDialog(parent, text, accept.c_str(), decline.c_str()) == GTK_RESPONSE_ACCEPT;
}

Result<std::optional<std::string>> GtkFilePickers::pickVideo() {
  return runChooser(parent_, "TROKA — indique le fichier vidéo du match (la source à découper)",
                    GTK_FILE_CHOOSER_ACTION_OPEN, true);
}

Result<std::optional<std::string>> GtkFilePickers::pickDirectory() {
  return runChooser(parent_, "TROKA — dossier où déposer les vidéos exportées",
                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false);
}

}  // namespace troka::shell
