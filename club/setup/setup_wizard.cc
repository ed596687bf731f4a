/*
 * Runs the club's first-run set-up page from start to finish. Once sign-in settles, it reads the
 * club document and then either sends the visitor to the application, refuses them, or opens the
 * form. Page actions edit the form state that the view renders. Link checks run on another thread
 * and come back through the shared mailbox and a task posted to the core. A launch validates the
 * form, forces a token refresh, and then commits the team's and the club's documents in one batch.
 * Cloud answers change the stage, and redraw() sends the new page.
 */
#include "club/setup/setup_wizard.h"

#include <algorithm>
#include <cmath>

#include "base/base64.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/club/club_refresh.h"
#include "core/club/season.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/page_protocol.h"
#include "core/sync/team_sync.h"
#include "club/setup/link_probe.h"
#include "club/setup/logo_rules.h"

namespace troka {
namespace {

constexpr const char* kApplicationPage = "/";
constexpr int kLinkCount = 3;

// Accepts only one to three ASCII digits, so std::stoi can neither throw nor overflow, and
// negatives are impossible. Examples: "007" with count 3 gives 0... actually 7, which is rejected
// because 7 is not below 3. "2" with count 3 gives 2. "12" with count 3 gives nullopt. With count
// 0, every input yields nullopt.
std::optional<int> indexArg(const PageEvent& e, const char* name, int count) {
  const std::string text = e.arg(name);
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int index = std::stoi(text);
  return index < count ? std::optional<int>(index) : std::nullopt;
}

bool offered(const std::vector<std::string>& choices, const std::string& value) {
  return std::find(choices.begin(), choices.end(), value) != choices.end();
}

}  // namespace

// The mailbox is shared with the background link checks, so it can outlive the wizard. Setting its
// core pointer here opens it.
SetupWizard::SetupWizard(Core& core)
    : core_(core), mailbox_(std::make_shared<ProbeMailbox>()) {
  mailbox_->core = &core_;
  core_.addStandalonePage(kSetupPage, [this](Html& h) { render(h); });
  // The access check waits for the sign-in to settle. It fires only while this page is showing and
  // no decision has been made yet.
  core_.bus().on("troka-auth-resolved", [this](const Json&) {
    if (core_.onStandalonePage() && core_.host.path == kSetupPage && stage_ == Stage::kChecking) {
      checkAccess();
    }
  });
  core_.onAction("setup-field", [this](const PageEvent& e) { onField(e); });
  core_.onAction("setup-color", [this](const PageEvent& e) { pickColor(e.arg("color")); });
  core_.onAction("setup-row-field", [this](const PageEvent& e) { onRowField(e); });
  core_.onAction("setup-row-add", [this](const PageEvent&) { addRow(); });
  core_.onAction("setup-row-remove", [this](const PageEvent& e) { removeRow(e); });
  core_.onAction("setup-link-field", [this](const PageEvent& e) { onLinkField(e); });
  core_.onAction("setup-link-test", [this](const PageEvent& e) { testLink(e); });
  core_.onAction("setup-logo-file", [this](const PageEvent& e) {
    if (const std::optional<PageFile> file = e.file()) onLogoFile(*file);
  });
  core_.onAction("setup-launch", [this](const PageEvent&) { launch(); });
  core_.onAction("setup-open-app", [this](const PageEvent&) { openApplication(); });
}

SetupWizard::~SetupWizard() {
  // Taking the lock means a check callback that is in the middle of posting finishes first. Any
  // callback that arrives later finds a null core and drops its answer.
  std::lock_guard lock(mailbox_->mutex);
  mailbox_->core = nullptr;
}

// --- access ---

void SetupWizard::checkAccess() {
  // This stops repeated sign-in events from issuing a second read. The flag is set only once a
  // user is known, so an event with nobody signed in leaves without setting it.
  if (accessAsked_) return;
  Cloud* cloud = core_.cloud();
  const std::optional<AuthUser> user = cloud ? cloud->currentUser() : std::nullopt;
  if (!user) return leaveToApplication();
  const std::string clubId = core_.CLUB_CONFIG.clubId;
  accessAsked_ = true;
  cloud->getDoc("clubs/" + clubId, Source::kDefault, [this, uid = user->uid](Result<DocSnapshot> doc) {
    // An answer that arrives after the stage has changed is ignored. redraw() only invalidates and
    // posts a task, so the state set later in this callback is what gets rendered.
    if (stage_ != Stage::kChecking) return;
    redraw();
    if (!doc || !doc->exists) return leaveToApplication();
    const Json& club = doc->data;
    if (club.value("onboardingComplete", false) == true) return leaveToApplication();
    // The core's admin role is enough. Otherwise the club document must list this uid.
    if (core_.currentUserRole != "admin" && !listedClubAdmin(club, uid)) return refuse();
    start();
  });
}

void SetupWizard::refuse() {
  stage_ = Stage::kRefused;
  // The kRefused stage renders the refusal text; the delay gives the user time to read it before
  // navigation.
  core_.after(kRefusedDelay, [this] { leaveToApplication(); });
}

void SetupWizard::leaveToApplication() {
  core_.command("navigate", {{"url", kApplicationPage}, {"replace", true}});
}

void SetupWizard::start() {
  stage_ = Stage::kEditing;
  // Prefills are applied only here, once access is granted, so the accent colour drawn by the view
  // always has a checked value.
  form_.primaryColor = setup::initialColor(core_.CLUB_CONFIG.primaryColor);
  form_.season = setup::seasonPrefill(calendarDate(core_.scheduler().now()));
  core_.command("title", {{"text", core_._tkT("x.6a891f81", "Configuration — TROKA")}});
}

// --- typing ---

void SetupWizard::onField(const PageEvent& e) {
  if (stage_ != Stage::kEditing) return;
  const std::string field = e.arg("field");
  // Every value is clipped to kMaxTextLength first; the short name is clipped again to its own
  // length. An unknown field, or a category that is not offered, falls through to `return` and
  // changes nothing.
  const std::string value = setup::clipText(e.arg("value"), setup::kMaxTextLength);
  if (field == "name") form_.name = value;
  else if (field == "shortName") form_.shortName = setup::clipText(value, setup::kShortNameLength);
  else if (field == "season") form_.season = value;
  else if (field == "category" && (value.empty() || offered(setup::categories(), value)))
    form_.category = value;
  else if (field == "color") pickColor(trim(value));
  else return;
  // Maps the field to the id its error was rendered under. "name" maps to "setup-team-name",
  // "shortName" to "setup-short-name", and any other field to "setup-" plus the field, such as
  // "setup-season".
  problems_.erase("setup-" + std::string(field == "name" ? "team-name"
                                         : field == "shortName" ? "short-name"
                                                                : field));
}

void SetupWizard::pickColor(const std::string& color) {
  if (stage_ != Stage::kEditing || !setup::isHexColor(color)) return;
  // The colour is stored in lower case, so "#1E40AF" and "#1e40af" become the same value.
  form_.primaryColor = asciiLower(color);
}

void SetupWizard::onRowField(const PageEvent& e) {
  if (stage_ != Stage::kEditing) return;
  const auto row = indexArg(e, "row", static_cast<int>(form_.rows.size()));
  if (!row) return;
  setup::RosterRow& r = form_.rows[*row];
  const std::string field = e.arg("field");
  const std::string value = setup::clipText(e.arg("value"), setup::kMaxTextLength);
  // The shirt number keeps at most two characters. An unknown field or a position that is not
  // offered leaves the row unchanged, but the roster error is still cleared.
  if (field == "number") r.number = setup::clipText(value, 2);
  else if (field == "firstName") r.firstName = value;
  else if (field == "lastName") r.lastName = value;
  else if (field == "position" && (value.empty() || offered(setup::positions(), value)))
    r.position = value;
  problems_.erase("setup-rows");
}

void SetupWizard::addRow() {
  if (stage_ != Stage::kEditing || form_.rows.size() >= setup::kMaxRows) return;
  form_.rows.emplace_back();
  // Targets the first-name input of the new last row. Its id follows the pattern the view uses for
  // row i.
  core_.command("focus", {{"selector", "#setup-row-first-" + std::to_string(form_.rows.size() - 1)}});
}

void SetupWizard::removeRow(const PageEvent& e) {
  if (stage_ != Stage::kEditing) return;
  if (const auto row = indexArg(e, "row", static_cast<int>(form_.rows.size()))) {
    // Later rows shift down by one. The view renumbers their ids and arguments on the next render.
    form_.rows.erase(form_.rows.begin() + *row);
    problems_.erase("setup-rows");
  }
}

std::string* SetupWizard::linkField(int index) {
  switch (index) {
    case 0: return &form_.ffbbCalendarUrl;
    case 1: return &form_.ffbbStandingsUrl;
    // Callers pass only 0 to 2, as checked by indexArg against kLinkCount, so the default branch
    // serves index 2.
    default: return &form_.ffbbRoundsUrl;
  }
}

void SetupWizard::onLinkField(const PageEvent& e) {
  if (stage_ != Stage::kEditing) return;
  const auto index = indexArg(e, "link", kLinkCount);
  if (!index) return;
  *linkField(*index) = setup::clipText(e.arg("value"), 2 * setup::kMaxTextLength + 100);
  // Bumping the attempt makes any check already running for the old text stale, so linkAnswered
  // drops its answer.
  links_[*index].state = LinkState::kIdle;
  ++links_[*index].attempt;
  // The order follows link indices 0 to 2, as in linkField, and the ids match those the view gives
  // each link's error.
  static const char* const kFields[] = {"setup-link-calendar", "setup-link-standings",
                                        "setup-link-rounds"};
  problems_.erase(kFields[*index]);
}

// --- "Tester" ---

void SetupWizard::testLink(const PageEvent& e) {
  if (stage_ != Stage::kEditing) return;
  const auto index = indexArg(e, "link", kLinkCount);
  if (!index) return;
  LinkStatus& status = links_[*index];
  // Each test has its own attempt number. Only the answer to the latest test, or the latest edit,
  // is kept.
  const int attempt = ++status.attempt;
  const setup::LinkCheck check = setup::checkFederationLink(*linkField(*index));
  if (check.problem) {
    status.state = LinkState::kInvalid;
    status.text = text(*check.problem);
    return;
  }
  if (!check.link) {
    status.state = LinkState::kEmpty;
    return;
  }
  status.state = LinkState::kChecking;
  // The callback runs on the probe's thread and holds only the shared mailbox, never `this`. The
  // wizard is looked up again on the core's executor.
  setup::probeInBackground(*check.link, [mailbox = mailbox_, index = *index, attempt](Result<long> r) {
    std::lock_guard lock(mailbox->mutex);
    if (!mailbox->core) return;
    Core& core = *mailbox->core;
    // The mailbox is closed before the wizard goes, and the wizard before its core: while it is
    // open, both are there.
    core.post([&core, index, attempt, r = std::move(r)] {
      if (auto* wizard = core.find<SetupWizard>()) wizard->linkAnswered(index, attempt, r);
    });
  });
}

void SetupWizard::linkAnswered(int index, int attempt, const Result<long>& status) {
  LinkStatus& link = links_[index];
  // An older attempt is dropped. So is an answer that comes after the link was edited, which
  // returns it to kIdle.
  if (link.attempt != attempt || link.state != LinkState::kChecking) return;
  redraw();
  // A failed probe Result counts as unreachable, as does any status that reachableStatus rejects.
  link.state = status && setup::reachableStatus(*status) ? LinkState::kReachable
                                                         : LinkState::kUnreachable;
}

// --- logo ---

void SetupWizard::onLogoFile(const PageFile& file) {
  // A second file is ignored while an upload is running. The view also disables the file input
  // during that time.
  if (stage_ != Stage::kEditing || logoUploading_) return;
  if (file.tooLarge || file.bytes.size() > setup::kMaxLogoBytes) {
    core_.showToast(core_._tkT("x.853a1e2d", "Logo trop lourd (max 2 Mo)"), "error", kToastMillis);
    return;
  }
  // The type is detected from the file's bytes, not from its name. The storage path needs that
  // type's extension.
  const std::optional<setup::LogoType> type = setup::logoType(file.bytes);
  const std::optional<std::string> path =
      type ? setup::logoStoragePath(core_.CLUB_CONFIG.clubId, type->extension) : std::nullopt;
  Cloud* cloud = core_.cloud();
  if (!type || !path) {
    core_.showToast(core_._tkT("x.acdbd2fe", "Format de logo non pris en charge : PNG, JPEG, WebP ou SVG."),
                    "error", kToastMillis);
    return;
  }
  // The preview is built as a data URL before any upload, so it shows at once and stays even if
  // the upload fails.
  logoPreview_ = "data:" + type->contentType + ";base64," + base64Encode(file.bytes);
  logoAuto_ = false;
  logoUploading_ = true;
  logoProgress_ = core_._tkT("x.a6e2189f", "Envoi en cours...");
  // Resets the upload state so another file can be chosen, then shows the reason.
  auto failed = [this](const std::string& reason) {
    redraw();
    logoUploading_ = false;
    logoProgress_.clear();
    core_.showToast(core_._tkT("x.d732d89e", "Erreur upload logo: ") + reason, "error", kToastMillis);
  };
  if (!cloud) return failed(core_._tkT("x.610eb4a1", "aucun service cloud"));
  cloud->upload(
      *path, file.bytes, type->contentType,
      [this](double fraction) {
        redraw();
        // The fraction is clamped to 0–1 and then rounded. For example, 0.456 gives 46, and 1.2
        // gives 100.
        const int percent = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100));
        logoProgress_ = core_._tkT("x.f0f6de5b", "Envoi... {percent}%", {{"percent", percent}});
      },
      [this, failed, path = *path](Result<std::string> address) {
        if (!address) return failed(address.error().message);
        redraw();
        logoUploading_ = false;
        logoProgress_.clear();
        // The path is kept for launch, which writes it into the club document again.
        logoPath_ = path;
        logoUpdated_ = true;
        core_.showToast(core_._tkT("x.c08b9c9e", "Logo enregistré !"), "success", 2000);
        if (Cloud* cloud = core_.cloud()) {
          // Records the logo on the club document straight away. A failure here is only logged,
          // because the upload itself succeeded.
          cloud->commit({Write::set("clubs/" + core_.CLUB_CONFIG.clubId, {{"logoPath", path}}, true)},
                        [](Status s) {
                          if (!s) log::warn("setup", "logoPath non enregistré : " + s.error().message);
                        });
        }
      });
}

// --- launch ---

void SetupWizard::launch() {
  if (stage_ != Stage::kEditing) return;
  // Errors from the previous launch are removed before this attempt's errors are recorded.
  problems_.clear();
  const setup::LaunchPlan plan = setup::planLaunch(form_);
  if (!plan.ok()) {
    for (const setup::FieldProblem& p : plan.problems) problems_.emplace(p.field, p.message);
    // Missing team information gets the generic toast. Otherwise the toast shows the first problem
    // found.
    const bool missing = !setup::teamValid(form_);
    core_.showToast(missing ? core_._tkT("x.04cd35ef", "Complétez les champs requis")
                            : text(plan.problems.front().message),
                    "error", kToastMillis);
    return;
  }
  Cloud* cloud = core_.cloud();
  if (!cloud || !cloud->currentUser()) {
    core_.showToast(core_._tkT("x.ae698ac5", "Utilisateur non authentifié — impossible d'écrire en Firestore"),
                    "error", kToastMillis);
    return;
  }
  // From here, launch and form edits are ignored, and the view shows the button as loading and
  // disabled.
  stage_ = Stage::kLaunching;
  Json club = plan.documents.clubUpdate;
  if (!logoPath_.empty()) club["logoPath"] = logoPath_;
  // All four documents are written in a single commit.
  std::vector<Write> writes = {
      Write::set(core_.sync().teamRef("roster").path(), plan.documents.roster),
      Write::set(core_.sync().teamRef("app_settings").path(), plan.documents.appSettings, true),
      Write::set(core_.sync().teamRef("config").path(), plan.documents.config, true),
      Write::set("clubs/" + core_.CLUB_CONFIG.clubId, club, true)};
  // A freshly created account may not be accepted by the document store before its token is
  // renewed.
  cloud->getIdToken(true, [this, writes = std::move(writes)](Result<std::string> token) mutable {
    Cloud* cloud = core_.cloud();
    // With no token or no cloud, nothing is written, and the form returns to editing.
    if (!token || !cloud) return launchFailed();
    cloud->commit(std::move(writes), [this](Status s) {
      // Ignores an answer if the stage has changed since the launch began.
      if (stage_ != Stage::kLaunching) return;
      redraw();
      if (!s) {
        log::warn("setup", "configuration non enregistrée : " + s.error().message);
        return launchFailed();
      }
      // The success view is rendered from now on. openApplication accepts only this stage.
      stage_ = Stage::kConfigured;
    });
  });
}

void SetupWizard::launchFailed() {
  redraw();
  // The form keeps its contents, so the user can launch again.
  stage_ = Stage::kEditing;
  core_.showToast(core_._tkT("x.e69af221", "Erreur lors de la sauvegarde. Réessayez."), "error",
                  kToastMillis);
}

void SetupWizard::openApplication() {
  if (stage_ != Stage::kConfigured) return;
  // Stores a per-club marker in the core's store before navigating.
  core_.store().set("troka_onboarding_done_" + core_.CLUB_CONFIG.clubId, "1");
  core_.command("navigate", {{"url", kApplicationPage}});
}

void SetupWizard::redraw() {
  core_.invalidate("rg-page");
  // Some cloud answers run straight on the executor, outside any entry point of the core: a
  // posted task ends with the flush that sends the redrawn page.
  core_.post([] {});
}

// Translates through the message's key, using the French text as fallback and substituting its
// parameters.
std::string SetupWizard::text(const setup::Message& message) const {
  return core_._tkT(message.key, message.french, message.params);
}

}  // namespace troka
