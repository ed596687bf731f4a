#include "shell/window/desktop_app.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "app/local_cloud.h"
#include "base/embedded.h"
#include "base/json.h"
#include "base/log.h"
#include "cloud/demo_data.h"
#include "core/cloud/server_address.h"
#include "core/sqlite_local_store.h"
#include "net/http_client.h"
#include "pageAssets.h"
#include "shell/bridge/clip_commands.h"
#include "shell/bridge/core_bridge.h"
#include "shell/update/build_settings.h"
#include "shell/update/update_flow.h"
#include "shell/window/glib_scheduler.h"
#include "shell/window/main_thread.h"
#include "shell/window/native_dialogs.h"
#include "shell/bridge/file_commands.h"
#include "shell/window/page_host.h"
#include "shell/window/update_overlay.h"
#include "app/subsystems.h"
#include "core/club/club_refresh.h"
#include "web/static_files.h"
#include "web/web_host.h"

namespace troka::shell {
namespace {

constexpr const char* kStartFailure = "erreur au lancement de TROKA Desktop";
constexpr const char* kEntryUrl = "troka://troka.localhost/index.html";

struct Shell {
  CoreSettings coreSettings;
  // This computer's own cloud service, when no club server is set; outlives the page's core.
  std::unique_ptr<app::LocalCloud> localCloud;
  std::unique_ptr<LocalStore> store;
  std::shared_ptr<SqliteLocalDatabase> localDb;
  std::unique_ptr<PageHost> host;
  CommandTable commands;
  std::unique_ptr<BridgeRunner> runner;  // runs the core's bridge calls off the interface thread
  std::unique_ptr<CoreBridge> bridge;
  std::unique_ptr<GtkFilePickers> pickers;
  GtkWidget* window = nullptr;  // the window "main"; null once closed
  WebKitWebView* view = nullptr;
  std::string programPath;
  std::vector<std::string> argv;
};

// Serves the entry page and the page's embedded files under troka://.
void serveFile(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  while (!path.empty() && path[0] == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  std::string body;
  if (path == "index.html" || "/" + path == kSetupPage) {
    body = web::renderEntryPage(shell->coreSettings);
  } else if (const EmbeddedFile* file = findEmbedded(pageAssets(), path)) {
    body = embeddedContent(*file);
  } else {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "introuvable : %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize length = body.size();
  GBytes* bytes = g_bytes_new(body.data(), length);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_content_type(response, web::contentTypeFor(path).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  shell->host->receive(text);
  g_free(text);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (event == WEBKIT_LOAD_STARTED) shell->host->pageLoadStarted();
  if (event == WEBKIT_LOAD_FINISHED) log::info("shell", "page chargée");
}

// Evaluates a fixed client call in the window "main", skipped when the window is gone. Never
// waits for the result.
void evaluateInMain(Shell& shell, const std::string& script) {
  if (!shell.window || !shell.view) return;
  webkit_web_view_evaluate_javascript(shell.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

class WindowUpdateUi : public UpdateUi {
 public:
  explicit WindowUpdateUi(Shell& shell) : shell_(shell) {}

  bool confirm(const std::string& text, const std::string& accept,
               const std::string& decline) override {
    return askConfirm(shell_.window, text, accept, decline);
  }
  void alert(const std::string& text) override { showMessage(shell_.window, text); }
  void showOverlay(const std::string& version) override {
    toPage(updateOverlayMessage(OverlayStep::kShow, version));
  }
  void overlayProgress(int percent) override {
    toPage(updateOverlayMessage(OverlayStep::kProgress, "", percent));
  }
  void overlayFinal() override { toPage(updateOverlayMessage(OverlayStep::kFinal)); }
  void removeOverlay() override { toPage(updateOverlayMessage(OverlayStep::kRemove)); }
  Status restart() override { return restartProgram(shell_.programPath, shell_.argv); }

 private:
  // Dispatched to the main loop without waiting for the page.
  void toPage(std::string message) {
    Shell* shell = &shell_;
    auto* script = new std::string(receiveScript(message));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* pair = static_cast<std::pair<Shell*, std::string*>*>(data);
          evaluateInMain(*pair->first, *pair->second);
          return G_SOURCE_REMOVE;
        },
        new std::pair<Shell*, std::string*>(shell, script),
        [](gpointer data) {
          auto* pair = static_cast<std::pair<Shell*, std::string*>*>(data);
          delete pair->second;
          delete pair;
        });
  }

  Shell& shell_;
};

// The build's feed and release key, unless TROKA_UPDATE_FEED_URL or TROKA_UPDATE_PUBLIC_KEY name
// others (a local release server, a test key).
std::string updateSetting(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  return value && *value ? value : built;
}

void startUpdateCheck(Shell& shell) {
  UpdaterSettings settings;
  settings.feedUrl = updateSetting("TROKA_UPDATE_FEED_URL", build::kUpdateFeedUrl);
  settings.publicKey = updateSetting("TROKA_UPDATE_PUBLIC_KEY", build::kUpdatePublicKey);
  settings.currentVersion = build::kVersion;
  settings.programPath = shell.programPath;
  std::thread([&shell, settings] {
    WindowUpdateUi ui(shell);
    runUpdateCheck(SelfUpdater(settings), ui, build::kWebAddress);
  }).detach();
}

// The window paints in software, with no GL driver in this process. The page is documents and
// forms; GL buys it nothing and a software GL driver (Mesa's llvmpipe, with LLVM) costs tens of
// megabytes in every process that loads it. WebKit opens an EGL display as its context and view
// are built, whatever the acceleration policy; while this guard lives libglvnd finds no EGL vendor,
// the display fails and WebKit hands the page's pixels over in shared memory. The web process is
// started later, when the page loads, with the environment restored: it needs an EGL display of
// its own to start at all. Changing the environment is safe only while no other thread reads it:
// the guard is used at start-up, before the update check's thread exists.
class WithoutEglVendors {
 public:
  WithoutEglVendors() {
    if (const char* previous = g_getenv(kVariable)) saved_ = previous;
    g_setenv(kVariable, "/nonexistent", TRUE);
  }
  ~WithoutEglVendors() {
    if (saved_) {
      g_setenv(kVariable, saved_->c_str(), TRUE);
    } else {
      g_unsetenv(kVariable);
    }
  }
  WithoutEglVendors(const WithoutEglVendors&) = delete;
  WithoutEglVendors& operator=(const WithoutEglVendors&) = delete;

 private:
  static constexpr const char* kVariable = "__EGL_VENDOR_LIBRARY_DIRS";
  std::optional<std::string> saved_;
};

void createMainWindow(Shell& shell) {
  std::optional<WithoutEglVendors> noGl(std::in_place);
  WebKitWebContext* context = webkit_web_context_new();
  // One page, no back-and-forth browsing: the smallest memory and page caches.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "troka", serveFile, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "troka");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "troka");

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::troka", G_CALLBACK(onScriptMessage), &shell);
  webkit_user_content_manager_register_script_message_handler(manager, "troka");

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_webgl(settings, FALSE);
  shell.view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", manager, "settings", settings, nullptr));
  noGl.reset();
  g_object_unref(settings);
  g_object_unref(context);
  g_object_unref(manager);
  g_signal_connect(shell.view, "load-changed", G_CALLBACK(onLoadChanged), &shell);

  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(shell.window, "main");
  gtk_window_set_role(GTK_WINDOW(shell.window), "main");
  gtk_window_set_title(GTK_WINDOW(shell.window), "TROKA");
  gtk_window_set_default_size(GTK_WINDOW(shell.window), 1440, 900);
  GdkGeometry hints{};
  hints.min_width = 1024;
  hints.min_height = 700;
  gtk_window_set_geometry_hints(GTK_WINDOW(shell.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  g_signal_connect(shell.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* s = static_cast<Shell*>(data);
                     s->window = nullptr;
                     s->view = nullptr;
                     gtk_main_quit();
                   }),
                   &shell);
  webkit_web_view_load_uri(shell.view, kEntryUrl);
  gtk_widget_show_all(shell.window);
}

// With --test-hooks the window tests drive the page through standard input, one line at a time:
// a page message ({"t":"ev",…}) goes to the page's core as if the page had sent it, and
// "dump FILE" writes the markup the page holds now into FILE.
void driveFromStandardInput(Shell& shell) {
  GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(
      input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
      [](GIOChannel* channel, GIOCondition, gpointer data) -> gboolean {
        auto* s = static_cast<Shell*>(data);
        gchar* line = nullptr;
        if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) !=
            G_IO_STATUS_NORMAL) {
          return G_SOURCE_REMOVE;
        }
        std::string text = line;
        g_free(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.rfind("dump ", 0) == 0) {
          std::ofstream out(text.substr(5), std::ios::binary);
          if (Core* core = s->host->core()) out << core->pageHtml("troka-root");
        } else if (!text.empty()) {
          s->host->receive(text);
        }
        return G_SOURCE_CONTINUE;
      },
      &shell);
  g_io_channel_unref(input);
}

// The club's cloud service: TROKA_CLOUD_URL, else the "Serveur du club" setting, else this
// computer's own service in `dataDir`/cloud, with the demonstration as troka serve seeds it.
// An own service that cannot start leaves the application without a cloud: it starts and says so
// in its log.
void chooseCloud(Shell& shell, const std::string& dataDir) {
  shell.coreSettings.demoEmail = cloud::kDefaultDemoEmail;
  shell.coreSettings.demoPassword = cloud::kDefaultDemoPassword;
  if (const char* cloudUrl = std::getenv("TROKA_CLOUD_URL"); cloudUrl && *cloudUrl) {
    shell.coreSettings.cloudUrl = cloudUrl;
    return;
  }
  const std::string stored = shell.store->get(kCloudServerKey).value_or("");
  if (auto server = parseServerAddress(stored); server && !server->empty()) {
    shell.coreSettings.cloudUrl = *server;
    return;
  }
  auto local = app::LocalCloud::start(
      {dataDir + "/cloud", shell.coreSettings.demoEmail, shell.coreSettings.demoPassword});
  if (!local) {
    log::error("shell", local.error().message);
    return;
  }
  shell.localCloud = std::move(*local);
  shell.coreSettings.cloudUrl = shell.localCloud->url();
  shell.coreSettings.localClubCreation = true;
  log::info("shell", "service cloud local sur " + shell.coreSettings.cloudUrl);
}

std::string userDataDir() {
  return (std::filesystem::path(g_get_user_data_dir()) / "troka").string();
}

}  // namespace

int runDesktop(int argc, char** argv) {
  // GTK would otherwise probe GLX as the display opens, loading the GL driver for nothing: the
  // window never draws with GL (see WithoutEglVendors).
  g_setenv("GDK_GL", "disable", FALSE);
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << kStartFailure << "\n";
    return 1;
  }
  static Shell shell;  // lives until exit: the update thread may still refer to it
  for (int i = 0; i < argc; ++i) shell.argv.emplace_back(argv[i]);
  std::error_code ec;
  shell.programPath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) shell.programPath = argv[0];

  const std::string dataDir = userDataDir();
  std::filesystem::create_directories(dataDir, ec);
  auto localDb = SqliteLocalDatabase::open(dataDir + "/local-store.sqlite");
  if (!localDb.ok()) {
    std::cerr << kStartFailure << " : " << localDb.error().message << "\n";
    return 1;
  }
  shell.localDb = *localDb;
  shell.store = shell.localDb->store("desktop");
  shell.coreSettings.install = installSubsystems;
  shell.coreSettings.setupPageAvailable = true;
  shell.coreSettings.version = build::kVersion;
  shell.coreSettings.testHooks =
      std::find(shell.argv.begin(), shell.argv.end(), "--test-hooks") != shell.argv.end();
  // The club's cloud service; its offline cache lives beside the local store.
  chooseCloud(shell, dataDir);
  // A club that signs that service's certificate itself names its authority (TROKA_CA_FILE).
  // Unreadable, the service stays refused: the shell starts and says why.
  if (const char* caFile = std::getenv("TROKA_CA_FILE"); caFile && *caFile) {
    if (auto trusted = net::setExtraCaFile(caFile); !trusted)
      log::error("shell", "TROKA_CA_FILE : " + trusted.error().message);
  }
  shell.coreSettings.cloudCacheFile = dataDir + "/cloud-cache.sqlite";
  shell.runner = std::make_unique<BridgeRunner>(shell.commands);
  shell.bridge = std::make_unique<CoreBridge>(*shell.runner);
  shell.coreSettings.shellBridge = shell.bridge.get();
  shell.host = std::make_unique<PageHost>(
      *shell.store, shell.coreSettings, [] { return std::make_unique<GlibScheduler>(); },
      [](const std::string& script) { evaluateInMain(shell, script); });

  createMainWindow(shell);
  shell.pickers = std::make_unique<GtkFilePickers>(shell.window);
  registerClipCommands(shell.commands, bridgeSettingsFromEnvironment(), shell.pickers.get());
  registerFileCommands(shell.commands, shell.pickers.get());
  log::info("shell",
            "fenêtre main ouverte (" + std::string(kEntryUrl) + "), données dans " + dataDir);
  startUpdateCheck(shell);
  if (shell.coreSettings.testHooks) driveFromStandardInput(shell);

  gtk_main();
  shell.runner.reset();  // waits for a running command; its answer is dropped with the core
  shell.host.reset();
  shell.localCloud.reset();
  return 0;
}

}  // namespace troka::shell
