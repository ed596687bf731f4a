/*
 * Connects the page to the application. The constructor builds the modules and registers page
 * actions. handleMessage boots on the first hello and dispatches later events to their actions.
 * Output for the page (acks, toasts, commands, inner morphs) is only queued, and flush sends it
 * after the changed regions. Timers, posted work and shell callbacks run guarded and flush
 * afterwards, and they check a shared alive flag so none of them runs after the Core is destroyed.
 */
#include "core/core.h"
#include "core/members/account_page.h"
#include "core/members/members_page.h"
#include "core/settings/club_move_setting.h"
#include "core/settings/server_setting.h"
#include "core/members/staff_band.h"

#include <cmath>

#include "base/html.h"
#include "base/log.h"
#include "core/accounts/accounts.h"
#include "core/app_shell.h"
#include "core/boot_overlay.h"
#include "core/cloud/cloud_client.h"
#include "core/sync/club_refresh_runner.h"
#include "core/sync/live_match_queue.h"
#include "core/sync/team_sync.h"
#include "core/club/club_refresh.h"
#include "core/club/club_resolution.h"
#include "core/club/season.h"
#include "core/club/key_migrations.h"
#include "core/dialogs.h"
#include "core/language_picker.h"
#include "core/match_status.h"
#include "core/nav/navigation.h"
#include "core/nav/palette.h"
#include "core/settings/settings_home.h"
#include "core/test_actions.h"
#include "core/themes/themes.h"
#include "core/welcome_screen.h"

namespace troka {

Core::Core(Scheduler& scheduler, LocalStore& store, CoreSettings settings)
    : scheduler_(scheduler), store_(store), settings_(std::move(settings)) {
  // A language change reaches both the page, as a "lang" command, and the bus. A reload request
  // goes through after(), so it is delayed, scaled and skipped once the Core is gone.
  i18n_.setHooks(I18nHooks{
      .store = [this](std::string_view key, std::string_view value) {
        return store_.set(key, value);
      },
      .emit = [this](std::string_view event, std::string_view code) {
        command("lang", {{"code", std::string(code)}});
        bus_.emit(std::string(event), {{"code", std::string(code)}});
      },
      .persistCurrentMatch = [this] { bus_.emit("troka:persist-match"); },
      .reload = [this](Millis delay) { after(delay, [this] { command("reload"); }); },
  });
  overlay_ = std::make_unique<BootOverlay>(*this);
  dialogs_ = std::make_unique<Dialogs>(*this);
  welcome_ = std::make_unique<WelcomeScreen>(*this);
  shell_ = std::make_unique<AppShell>(*this);
  languagePicker_ = std::make_unique<LanguagePicker>(*this);
  sync_ = std::make_unique<TeamSync>(*this);
  themes_ = std::make_unique<Themes>(*this);
  nav_ = std::make_unique<Navigation>(*this);
  palette_ = std::make_unique<CommandPalette>(*this);
  settingsHome_ = std::make_unique<SettingsHome>(*this);
  adopt(std::make_unique<MembersPage>(*this));
  adopt(std::make_unique<ServerSetting>(*this));
  adopt(std::make_unique<ClubMoveSetting>(*this));
  adopt(std::make_unique<AccountPage>(*this));
  adopt(std::make_unique<StaffBand>(*this));
  // Answers afterPaint. The waiter is moved out and erased before it runs, so a callback that
  // calls afterPaint again cannot disturb the lookup. Unknown tokens are ignored.
  onAction("painted", [this](const PageEvent& e) {
    auto it = paintWaiters_.find(e.arg("token"));
    if (it == paintWaiters_.end()) return;
    auto fn = std::move(it->second);
    paintWaiters_.erase(it);
    fn();
  });
  // The default sign-in step shows the welcome screen and hides the splash only after the page
  // reports it has painted.
  signInDecision = [](Core& core) {
    core.welcome().show();
    core.afterPaint([&core] { core.overlay().hideSplash(); });
  };
  // Order matters: Accounts is built after the default is assigned, otherwise that assignment
  // would overwrite its choice.
  accounts_ = std::make_unique<Accounts>(*this);  // replaces signInDecision
  if (settings_.testHooks) registerTestActions(*this);
  regions_.addRoot("troka-splash", "div", [this](Html& h) { overlay_->render(h); });
  regions_.addRoot("troka-root", "div", [this](Html& h) { renderRoot(h); });
  // The install hook runs last, so it finds every module and both root regions already in place.
  if (settings_.install) settings_.install(*this);
}

// Clearing the shared flag makes every pending timer, post or shell callback return early, since
// each holds its own copy.
Core::~Core() {
  *alive_ = false;
  // Queries are dropped first, then the adopted modules are destroyed newest first.
  queries_.clear();
  while (!adopted_.empty()) adopted_.pop_back();
}

void Core::attach(PageSink* sink) {
  sink_ = sink;
  // Forgetting the page makes the next flush send every region in full to the new sink.
  regions_.forgetPage();
}

bool Core::matchInProgress() const {
  // A live MatchStatus module answers when there is one; otherwise the stored ongoing match is
  // read.
  if (const MatchStatus* status = find<MatchStatus>()) return status->matchInProgress();
  const auto stored = store_.get(CLUB_CONFIG.clubId + "_ongoing_match");
  if (!stored) return false;
  const Json match = Json::parse(*stored, nullptr, false);
  if (!match.is_object()) return false;
  const auto ended = match.find("ended");
  // Only an explicit true "ended" closes the match. A missing field, or a non-boolean such as
  // "yes", counts as still in progress, while unparsable or non-object data counts as no match.
  return ended == match.end() || !(ended->is_boolean() && ended->get<bool>());
}

void Core::slot(Html& html, const std::string& id, std::string_view tag,
                RegionTree::Render render) {
  regions_.slot(html, id, tag, std::move(render));
}

void Core::addStandalonePage(const std::string& path, std::function<void(Html&)> render) {
  standalonePages_[path] = std::move(render);
}

void Core::detach() {
  sink_ = nullptr;
  // The page is gone (closed, hidden away, or its connection lost): what waits to be sent goes now.
  if (booted_) runGuarded("detach", [&] { bus_.emit("troka:page-gone"); });
}

void Core::handleMessage(std::string_view text) {
  const PageMessage m = parsePageMessage(text);
  switch (m.type) {
    case PageMessage::Type::kHello:
      regions_.forgetPage();
      // Only the first hello boots, and boot sets booted_ before anything else, even when it then
      // redirects.
      if (!booted_) runGuarded("boot", [&] { boot(m.hello); });
      // A page that comes back gets everything drawn anew: what it counts on its own (the match
      // clock) is taken afresh for it.
      else bus_.emit("troka:page-redrawn");
      break;
    case PageMessage::Type::kEvent:
      handleEvent(m.event);
      break;
    case PageMessage::Type::kResync:
      regions_.forgetPage();
      bus_.emit("troka:page-redrawn");
      break;
    // An unreadable message returns before flush, so nothing is sent for it.
    case PageMessage::Type::kInvalid:
      log::warn("page", "message ignoré : " + m.error);
      return;
  }
  flush();
}

namespace {

// The events a reloaded page sent again on behalf of an earlier load, as [page, last id] pairs on
// the device, newest last: an event is applied once even when the earlier load applied it.
constexpr const char* kAppliedOriginsKey = "troka_page_outbox_applied";
// Only the 20 most recently recorded pages are kept; older pairs are dropped from the front.
constexpr std::size_t kAppliedOriginsKept = 20;

// Returns 0 for a page never recorded, so any positive origin id from it is applied.
std::int64_t appliedUpTo(const Json& pairs, const std::string& page) {
  if (!pairs.is_array()) return 0;
  for (const Json& pair : pairs)
    if (pair.is_array() && pair.size() == 2 && pair[0] == page && pair[1].is_number_integer())
      return pair[1].get<std::int64_t>();
  return 0;
}

}  // namespace

void Core::handleEvent(const PageEvent& event) {
  // Sent again after a reconnect, its answer lost on the way: it was applied already.
  if (event.id > 0 && event.id <= lastEventId_) {
    queued_.push_back({{"t", "ack"}, {"id", event.id}, {"ok", true}});
    return;
  }
  // The id is recorded before the action runs, so an event whose action throws is not run again
  // when resent; its first ack carries ok false.
  if (event.id > 0) lastEventId_ = event.id;
  Json origins;
  if (!event.originPage.empty()) {
    origins = Json::parse(store_.get(kAppliedOriginsKey).value_or("[]"), nullptr, false);
    if (!origins.is_array()) origins = Json::array();
    // With [["p1", 7]] stored, a replay from p1 with origin id 5 or 7 is only acknowledged, while
    // 8 is applied.
    if (event.originId <= appliedUpTo(origins, event.originPage)) {
      queued_.push_back({{"t", "ack"}, {"id", event.id}, {"ok", true}});
      return;
    }
  }
  auto it = actions_.find(event.action);
  bool ok = it != actions_.end();
  if (!ok) {
    log::warn("page", "action inconnue : " + event.action);
  } else {
    try {
      it->second(event);
    } catch (const std::exception& e) {
      // Any std::exception from an action is caught here, logged, shown as a toast and reported as
      // ok false.
      ok = false;
      log::error("page", "l'action " + event.action + " a échoué : " + e.what());
      showToast(_tkT("x.9a133198", "Une erreur est survenue."), "error", 4000);
    }
  }
  // The origin is recorded even when the action failed or was unknown. The page's pair moves to
  // the end, so it is treated as newest when trimming.
  if (!event.originPage.empty()) {
    Json kept = Json::array();
    for (const Json& pair : origins)
      if (!(pair.is_array() && !pair.empty() && pair[0] == event.originPage)) kept.push_back(pair);
    kept.push_back({event.originPage, event.originId});
    while (kept.size() > kAppliedOriginsKept) kept.erase(kept.begin());
    store_.set(kAppliedOriginsKey, kept.dump());
  }
  // Events without a positive id get no ack here.
  if (event.id > 0) queued_.push_back({{"t", "ack"}, {"id", event.id}, {"ok", ok}});
}

void Core::boot(const PageHello& hello) {
  // Set first, so a redirecting or partly failed boot is never retried by a later hello.
  booted_ = true;
  host = hello.host;
  BootKeys keys;
  keys.activeClubId = store_.get("troka_active_clubId");
  keys.devClub = store_.get("troka_dev_club");
  flags = detectHost(hello.host, keys, settings_.host,
                     [this](const std::string& id) { return isKnownClub(store_, id); });
  if (flags.redirect) {
    command("navigate", {{"url", *flags.redirect}, {"replace", true}});
    // A redirect ends boot here: no cloud, club resolution or sign-in happens for this load.
    return;
  }
  if (flags.storeActiveClub) store_.set("troka_active_clubId", *flags.storeActiveClub);

  runGuarded("cloud", [&] { startCloud(); });

  runGuarded("address", [&] {
    const auto switched =
        applyAddressSwitches(hello.host.path, hello.host.query, store_, authSwitches, scheduler_.now());
    if (switched.replaceUrl) command("replaceUrl", {{"url", *switched.replaceUrl}});
  });

  // The stored language choice and the browser's languages decide the language before the splash
  // is shown, and the page is told at once.
  runGuarded("i18n", [&] {
    const std::string lang = i18n_.init(store_.get(std::string(TROKA_I18N::STORAGE_KEY)),
                                        hello.host.languages);
    command("lang", {{"code", lang}});
  });

  overlay_->showSplash();
  // Each boot step is guarded on its own: one failing step never stops the others.
  runGuarded("club", [&] {
    ClubResolution resolved = resolveClubConfig(flags, store_);
    CLUB_CONFIG = std::move(resolved.config);
    if (resolved.needsClubSelection) flags.TROKA_NEEDS_CLUB_SELECTION = true;
    // Migrations run with the freshly resolved config, before the season and sync steps below read
    // the store.
    runKeyMigrations(store_, CLUB_CONFIG);
  });
  bus_.on("troka-club-activated", [this](const Json&) {
    rememberActivatedClub(store_, CLUB_CONFIG);
    applyStoredActiveTeam(CLUB_CONFIG, store_);
  });
  runGuarded("sync", [&] {
    // No UTC offset is passed, so the default season turns on the UTC date. The stored key depends
    // on CLUB_CONFIG from the club step.
    CURRENT_SEASON = getCurrentSeason(store_, CLUB_CONFIG, calendarDate(scheduler_.now()));
    sync_->start();
    sync_->liveQueue().start();
    startClubRefresh(*this);
  });
  // Emitted whatever happened in the earlier guarded steps.
  bus_.emit("troka:boot", {{"clubId", flags.TROKA_CLUB_ID}});
  runGuarded("sign-in", [&] {
    // Checked because signInDecision may be empty.
    if (signInDecision) signInDecision(*this);
  });
}

void Core::startCloud() {
  if (settings_.cloudUrl.empty()) {
    // Without a cloud URL no client is created and cloud_ is not assigned.
    persistenceStatus = "unimplemented";
    return;
  }
  CloudEndpoint endpoint;
  endpoint.baseUrl = settings_.cloudUrl;
  endpoint.projectId = settings_.cloudProject;
  endpoint.apiKey = settings_.cloudApiKey;
  endpoint.publicUrl = settings_.cloudPublicUrl;
  auto client = std::make_unique<CloudClient>(scheduler_, endpoint, settings_.cloudCacheFile,
                                              [this](std::function<void()> fn) { post(std::move(fn)); });
  const PersistenceStatus persistence = client->persistence();
  persistenceStatus = persistence.enabled ? "on" : persistence.reason;
  if (!persistence.enabled) log::warn("cloud", "persistance hors ligne : " + persistence.reason);
  cloud_ = std::move(client);
}

void Core::runGuarded(const char* what, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::error("boot", std::string(what) + " : " + e.what());
  }
}

void Core::onAction(const std::string& name, ActionHandler handler) {
  actions_[name] = std::move(handler);
}

Millis Core::scaled(Millis delay) const {
  if (settings_.timerScale == 1.0) return delay;
  // Scaled delays never drop below 1 ms: 300 ms at scale 0.001 rounds to 0 and becomes 1, while
  // 4000 ms becomes 4.
  return Millis(std::max<std::int64_t>(
      1, std::llround(static_cast<double>(delay.count()) * settings_.timerScale)));
}

TimerId Core::after(Millis delay, std::function<void()> fn) {
  // The copied alive flag outlives the Core. The flush after each run sends what the callback
  // queued or changed without waiting for another page message.
  return scheduler_.after(scaled(delay), [this, alive = alive_, fn = std::move(fn)] {
    if (!*alive) return;
    runGuarded("timer", fn);
    flush();
  });
}

TimerId Core::every(Millis period, std::function<void()> fn) {
  return scheduler_.every(scaled(period), [this, alive = alive_, fn = std::move(fn)] {
    if (!*alive) return;
    runGuarded("timer", fn);
    flush();
  });
}

void Core::cancel(TimerId id) {
  // A zero id stands for no timer and is ignored.
  if (id) scheduler_.cancel(id);
}

void Core::post(std::function<void()> fn) {
  scheduler_.post([this, alive = alive_, fn = std::move(fn)] {
    if (!*alive) return;
    runGuarded("post", fn);
    flush();
  });
}

void Core::invokeShell(const std::string& name, Json args,
                       std::function<void(Result<Json>)> done) {
  if (!settings_.shellBridge) {
    // Without a shell bridge the callback runs at once, synchronously, with a precondition error.
    done(makeError(ErrorCode::kFailedPrecondition,
                   _tkT("x.6bf7a3df", "Disponible uniquement dans l'application de bureau.")));
    return;
  }
  settings_.shellBridge->invoke(
      name, std::move(args), scheduler_,
      [this, alive = alive_, done = std::move(done)](Result<Json> result) {
        if (!*alive) return;
        runGuarded("shell", [&] { done(std::move(result)); });
        flush();
      });
}

void Core::showToast(const std::string& text, const std::string& kind, int ms) {
  // Toasts, commands and inner morphs are only queued; they reach the page at the next flush.
  queued_.push_back({{"t", "toast"}, {"text", text}, {"kind", kind}, {"ms", ms}});
}

void Core::command(const std::string& name, Json args) {
  queued_.push_back({{"t", "cmd"}, {"name", name}, {"args", std::move(args)}});
}

void Core::morphInner(const std::string& containerId, std::string html) {
  queued_.push_back(
      {{"t", "morph"}, {"target", "#" + containerId}, {"html", std::move(html)}, {"inner", true}});
}

void Core::afterPaint(std::function<void()> fn) {
  // Tokens are increasing numbers as text. The waiter stays in the map until the page's "painted"
  // action returns the same token.
  const std::string token = std::to_string(nextPaintToken_++);
  paintWaiters_[token] = std::move(fn);
  command("painted", {{"token", token}});
}

void Core::showSpinner() { spinner_ = true; }
void Core::hideSpinner() { spinner_ = false; }

std::string Core::_tkT(const std::string& key, const std::string& fallback,
                       const Json& params) const {
  return i18n_._tkT(key, fallback, i18n::paramsFromJson(params));
}

void Core::renderRoot(Html& h) {
  // The theme class, the court appearance and the club accent (only a plain hex colour reaches
  // the style) sit on the root, so every view inherits them.
  std::string themeClass = themes_->rootClass();
  // The role's mode marks (admin, staff, player, demo) select what the style sheets show.
  if (const std::string modes = accounts_->modeClasses(); !modes.empty()) {
    // Mode classes are appended after one space, or stand alone when there is no theme class.
    themeClass += themeClass.empty() ? modes : " " + modes;
  }
  const std::string& style = themes_->rootStyle();
  // An empty root style is passed as an empty optional rather than as an empty value.
  h.open("div", {{"id", "troka-root"},
                 {"class", themeClass.empty() ? "troka-root" : "troka-root " + themeClass},
                 {"data-court", themes_->court()},
                 // The page shows it while taps wait for the connection ({n} replaced there).
                 {"data-outbox-text", _tkT("page.outboxWaiting", "{n} action(s) en attente d'envoi")},
                 {"style", style.empty() ? std::optional<std::string_view>() : std::optional<std::string_view>(style)}});
  // Each piece is a region of its own (a wrapper the style sheets lay out as if absent), so an
  // entry point that marks only one redraws and sends only that one.
  auto piece = [this, &h](const char* id, std::function<void(Html&)> render) {
    slot(h, id, "div", [id, render = std::move(render)](Html& h) {
      h.open("div", {{"id", id}, {"class", "troka-region"}});
      render(h);
      h.close("div");
    });
  };
  // A standalone page path replaces the whole application with its own render plus the dialogs,
  // inside the same root.
  if (const auto page = standalonePages_.find(host.path); page != standalonePages_.end()) {
    piece("rg-page", page->second);
    piece("rg-dialogs", [this](Html& h) { dialogs_->render(h); });
    h.close("div");
    return;
  }
  piece("rg-welcome", [this](Html& h) { welcome_->render(h); });
  piece("rg-accounts", [this](Html& h) { accounts_->render(h); });
  piece("rg-shell", [this](Html& h) { shell_->render(h); });
  piece("rg-settings", [this](Html& h) { settingsHome_->render(h); });
  piece("rg-language", [this](Html& h) { languagePicker_->render(h); });
  piece("rg-palette", [this](Html& h) { palette_->render(h); });
  h.element("div", {{"id", "view-spinner"}, {"class", spinner_ ? "view-spinner visible" : "view-spinner"},
                    {"aria-hidden", "true"}}, "");
  piece("rg-sync", [this](Html& h) { sync_->render(h); });
  piece("rg-dialogs", [this](Html& h) { dialogs_->render(h); });
  h.close("div");
}

std::string Core::translated(std::string html) const {
  // Views mostly call _tkT themselves; markup marked with data-i18n is translated here.
  if (html.find("data-i18n") == std::string::npos) return html;
  return i18n_.apply(html);
}

void Core::sendRaw(Json message) {
  // Each message sent gets the next sequence number, and invalid UTF-8 is replaced rather than
  // making dump throw.
  message["seq"] = ++seq_;
  sink_->send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Core::flush() {
  if (!sink_) {
    // Nothing to send to: commands are dropped (a reconnect renders everything anew), but paint
    // waiters stay until the page answers.
    queued_.clear();
    return;
  }
  bool full = false;
  // Region morphs go out before queued messages, so commands such as "painted" follow the markup
  // they refer to.
  for (auto& morph : regions_.update([this](std::string html) { return translated(std::move(html)); })) {
    full = full || morph.full;
    sendRaw({{"t", "morph"}, {"target", std::move(morph.target)}, {"html", std::move(morph.html)},
             {"full", morph.full}});
  }
  // The painted commands queued below are sent in this same flush, since queued_ is only moved out
  // afterwards.
  if (full) {
    // The page may have missed the paint requests while it was away: ask again.
    for (const auto& [token, fn] : paintWaiters_) command("painted", {{"token", token}});
  }
  auto queued = std::move(queued_);
  queued_.clear();
  for (auto& m : queued) sendRaw(std::move(m));
}

}  // namespace troka
