#pragma once
// One application core: everything one page load shows and does. The host creates a Core when a
// page connects, hands it the page's messages and a sink for its answers, and destroys it when
// the page is gone. All of a core's code runs on its scheduler's serial executor: no locks here.
//
// The core is the runtime, not the product: subsystems install themselves into it (see
// core/subsystem.h) and it never names one.
//
// Every entry point (a page message, a timer, posted work) ends with a flush: the core redraws the
// regions the entry point marked (every region when it marked none), sends a morph for each one
// that changed, then the toasts and commands queued meanwhile, so a command always reaches the page
// after the markup it refers to.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "base/json.h"
#include "base/scheduler.h"
#include "core/address_switches.h"
#include "core/club_config.h"
#include "core/event_bus.h"
#include "core/host_mode.h"
#include "core/i18n/i18n.h"
#include "core/local_store.h"
#include "core/page_protocol.h"
#include "core/page_sink.h"
#include "core/regions.h"
#include "core/shell_bridge.h"
#include "core/subsystem.h"

namespace troka {

class Accounts;
class AppShell;
class BootOverlay;
class Dialogs;
class Cloud;
class Html;
class CommandPalette;
class LanguagePicker;
class TeamSync;
class Navigation;
class SettingsHome;
class Themes;
class WelcomeScreen;

struct CoreSettings {
  HostSettings host;
  std::string version = "0.1.0";
  // Address of the club-creation page of the web service; empty on a self-hosted install.
  std::string clubCreationUrl;
  // Test settings: every delay the core arms is multiplied by `timerScale`, and `testHooks`
  // enables the "test-*" page actions the browser tests drive.
  double timerScale = 1.0;
  bool testHooks = false;
  // The cloud service this core syncs with ("" for none: the team data stays on this device),
  // and the file of this device's offline cache ("" keeps it in memory).
  std::string cloudUrl;
  std::string cloudProject = "troka";
  std::string cloudApiKey;
  std::string cloudCacheFile;
  // Where the page's browser and the club's other devices reach that service, when it differs
  // from `cloudUrl` ("" when it does not).
  std::string cloudPublicUrl;
  // The club's first-run set-up page is served, so a club whose set-up is not done goes there.
  bool setupPageAvailable = false;
  // The desktop shell's command bridge; null in the browser (not owned).
  ShellBridge* shellBridge = nullptr;
  // The cloud service is this device's own (the desktop application's), which creates clubs for
  // its user (function createLocalClub): "Créer mon club" opens a form here instead of a web page.
  bool localClubCreation = false;
  // The shared demonstration account the "Voir la démo" entry signs in with.
  std::string demoEmail;
  std::string demoPassword;
  // Installs the application's subsystems into each new core (app/subsystems.h); null for the
  // bare runtime.
  SubsystemInstaller install = nullptr;
};

class Core {
 public:
  using ActionHandler = std::function<void(const PageEvent&)>;

  Core(Scheduler& scheduler, LocalStore& store, CoreSettings settings);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Connects (or reconnects) the page. The next flush sends a full render.
  void attach(PageSink* sink);
  void detach();
  bool attached() const { return sink_ != nullptr; }

  // Handles one frame from the page. The first hello boots the core; later hellos (a reconnect of
  // the same page) only re-render. Never throws.
  void handleMessage(std::string_view text);

  // --- services for modules ---
  Scheduler& scheduler() { return scheduler_; }
  LocalStore& store() { return store_; }
  EventBus& bus() { return bus_; }
  const CoreSettings& settings() const { return settings_; }
  TROKA_I18N& i18n() { return i18n_; }
  const TROKA_I18N& i18n() const { return i18n_; }

  // Registers the handler of a page action (data-action="name"). One handler per name.
  void onAction(const std::string& name, ActionHandler handler);
  // Timers whose callbacks are guarded (an exception is logged, never escapes) and followed by
  // a flush. Delays are scaled by the test setting `timerScale`.
  TimerId after(Millis delay, std::function<void()> fn);
  // A product delay as this core runs it (the test setting `timerScale` applied).
  Millis scaled(Millis delay) const;
  TimerId every(Millis period, std::function<void()> fn);
  void cancel(TimerId id);
  // Runs `fn` on the core's executor, guarded and flushed; safe from any thread while the core
  // lives.
  void post(std::function<void()> fn);

  // showToast(text, kind, ms): kinds "success", "error", "warning", "info".
  void showToast(const std::string& text, const std::string& kind = "info", int ms = 3000);
  void command(const std::string& name, Json args = Json::object());
  // Replaces the children of the element `#containerId` with `html` outside the regular render.
  void morphInner(const std::string& containerId, std::string html);
  // Calls `fn` once the page has painted the current markup (two display frames after it).
  void afterPaint(std::function<void()> fn);

  // Runs a command of the desktop shell; `done` runs on the core's executor, followed by a flush.
  // Without a shell (browser host) it fails at once with a French message.
  void invokeShell(const std::string& name, Json args, std::function<void(Result<Json>)> done);

  // Re-renders and sends what changed. Entry points call it; modules rarely need to.
  void flush();

  // --- regions (see core/regions.h) ---
  // Places region `id` (one element with that id and tag, written whole by `render`) inside the
  // markup being rendered, so it can later be redrawn and sent alone.
  void slot(Html& html, const std::string& id, std::string_view tag, RegionTree::Render render);
  // Marks region `id` for redrawing at the end of this entry point. An entry point that marks
  // nothing redraws every region.
  void invalidate(const std::string& id) { regions_.invalidate(id); }
  // The markup the page holds now for region `id` ("troka-root", a view…), children inlined.
  std::string pageHtml(const std::string& id) const { return regions_.composed(id); }

  // --- pages of their own ---
  // Gives the page loaded at `path` ("/setup.html") to `render`: that page shows what `render`
  // draws and the dialogs, never the sign-in screens or the application's frame (the sign-in
  // still runs underneath). One renderer per path; register at install.
  void addStandalonePage(const std::string& path, std::function<void(Html&)> render);
  // Whether this page load is one of those pages.
  bool onStandalonePage() const { return standalonePages_.count(host.path) > 0; }

  // --- subsystems (see core/subsystem.h) ---
  // Keeps a subsystem's state alive as long as the core; destroyed before the runtime, last
  // adopted first.
  template <class T>
  T& adopt(std::unique_ptr<T> owned) {
    T& ref = *owned;
    adopted_.push_back(std::shared_ptr<void>(std::move(owned)));
    return ref;
  }
  // Offers `query` to the other subsystems under the interface type `Query`.
  template <class Query>
  void provide(Query& query) {
    queries_[std::type_index(typeid(Query))] = &query;
  }
  // The query of type `Query` some subsystem provided, or null.
  template <class Query>
  Query* find() const {
    auto it = queries_.find(std::type_index(typeid(Query)));
    return it == queries_.end() ? nullptr : static_cast<Query*>(it->second);
  }

  // Whether a match is being scored on this device: the match subsystem's answer, else whether the
  // stored running match is not ended.
  bool matchInProgress() const;

  // The translated text of `key`, else `fallback` with "{name}" placeholders filled.
  std::string _tkT(const std::string& key, const std::string& fallback,
                   const Json& params = Json()) const;

  // --- state shared across modules (the product's globals) ---
  HostInfo host;  // where the page says it is loaded
  HostFlags flags;
  bool TROKA_LOGIN_BUSY = false;
  bool fanMode = false;  // the fan screen owns the page (followers of a live match)
  ClubConfig CLUB_CONFIG;
  std::vector<TeamInfo> TROKA_TEAMS;  // the club's teams, from the cloud
  // The signed-in account: "admin", "coach", "player", "demo", or empty when signed out; the
  // jersey number of the roster player the account is linked to, when there is one.
  std::string currentUserRole;
  std::optional<int> loggedInPlayerId;
  // Whether the cloud's offline cache is in use: "on", else why not.
  std::string persistenceStatus;
  // The team's lists, mirrored from the cloud and the local store.
  Json upcomingMatches = Json::array();
  Json trainingsData = Json::array();
  Json unavailabilitiesData = Json::array();
  Json savedPlays = Json::array();
  Json cachedArchives = Json::object();  // archive key → season history, roster, standings…
  std::string CURRENT_SEASON;
  // Calendar matches deleted here whose deletion the server has not confirmed yet.
  std::set<std::string> calPendingDeletes;
  bool booted() const { return booted_; }

  BootOverlay& overlay() { return *overlay_; }
  Dialogs& dialogs() { return *dialogs_; }
  WelcomeScreen& welcome() { return *welcome_; }
  AppShell& shell() { return *shell_; }
  LanguagePicker& languagePicker() { return *languagePicker_; }
  // The cloud client, null when this core runs without a cloud.
  Cloud* cloud() const { return cloud_.get(); }
  TeamSync& sync() { return *sync_; }
  Themes& themes() { return *themes_; }
  const Themes& themes() const { return *themes_; }
  Navigation& nav() { return *nav_; }
  const Navigation& nav() const { return *nav_; }
  CommandPalette& palette() { return *palette_; }
  SettingsHome& settingsHome() { return *settingsHome_; }
  Accounts& accounts() { return *accounts_; }
  const Accounts& accounts() const { return *accounts_; }

  // The view-transition spinner ("view-spinner").
  void showSpinner();
  void hideSpinner();

  // A hook run by boot after the modules started: decides between the sign-in screens and the
  // application. The accounts module replaces it; the default shows the welcome screen.
  std::function<void(Core&)> signInDecision;
  // The sign-in side of the address switches (logout=1, autodemo=1); filled by the accounts module.
  AuthSwitchHooks authSwitches;

 private:
  void boot(const PageHello& hello);
  void handleEvent(const PageEvent& event);
  void renderRoot(Html& html);
  void sendRaw(Json message);
  std::string translated(std::string html) const;
  void runGuarded(const char* what, const std::function<void()>& fn);
  void startCloud();

  Scheduler& scheduler_;
  LocalStore& store_;
  CoreSettings settings_;
  EventBus bus_;
  PageSink* sink_ = nullptr;
  std::int64_t seq_ = 0;
  bool booted_ = false;
  bool spinner_ = false;
  std::map<std::string, ActionHandler> actions_;
  std::map<std::string, std::function<void(Html&)>> standalonePages_;  // path → renderer
  RegionTree regions_;
  std::vector<Json> queued_;                     // toasts and commands waiting for the flush
  std::int64_t lastEventId_ = 0;                 // the page's newest event applied
  std::map<std::string, std::function<void()>> paintWaiters_;
  std::int64_t nextPaintToken_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  TROKA_I18N i18n_;

  std::unique_ptr<BootOverlay> overlay_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<WelcomeScreen> welcome_;
  std::unique_ptr<AppShell> shell_;
  std::unique_ptr<LanguagePicker> languagePicker_;
  std::unique_ptr<Cloud> cloud_;   // before sync_: the sync module stops its listeners first
  std::unique_ptr<TeamSync> sync_;
  std::unique_ptr<Themes> themes_;
  std::unique_ptr<Navigation> nav_;
  std::unique_ptr<CommandPalette> palette_;
  std::unique_ptr<SettingsHome> settingsHome_;
  std::unique_ptr<Accounts> accounts_;

  // Subsystems: their queries, and their state, destroyed first (declared last).
  std::map<std::type_index, void*> queries_;
  std::vector<std::shared_ptr<void>> adopted_;
};

}  // namespace troka
