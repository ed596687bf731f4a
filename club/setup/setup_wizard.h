#pragma once
// The club's first-run set-up page ("/setup.html"): the club's administrator names the team,
// types the first roster, picks the colour, the logo and the federation links, and one launch
// writes the team's first documents and marks the club as set up.
//
// The page is a page of its own: it shows nothing of the application. Once the sign-in has
// decided it checks who is there: nobody signed in, a club already set up or a failed read send
// the page to the application; an account that does not administer the club is told so first.
// Everything runs on the core's executor, except the link checks, which come back through a
// mailbox the wizard closes when it goes away.
// Not thread-safe: one per core.

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/scheduler.h"
#include "club/setup/setup_rules.h"

namespace troka {

class Core;
class Html;
struct PageEvent;
struct PageFile;

class SetupWizard {
 public:
  static constexpr int kToastMillis = 3200;
  static constexpr Millis kRefusedDelay{2500};  // the refusal stays readable, then the app opens

  explicit SetupWizard(Core& core);
  ~SetupWizard();
  SetupWizard(const SetupWizard&) = delete;
  SetupWizard& operator=(const SetupWizard&) = delete;

  enum class Stage { kChecking, kRefused, kEditing, kLaunching, kConfigured };
  Stage stage() const { return stage_; }
  const setup::SetupForm& form() const { return form_; }

  void render(Html& h) const;

 private:
  enum class LinkState { kIdle, kEmpty, kInvalid, kChecking, kReachable, kUnreachable };
  struct LinkStatus {
    LinkState state = LinkState::kIdle;
    std::string text;  // the problem's text for kInvalid
    int attempt = 0;   // answers of an older check are dropped
  };
  // Carries a link check's answer from its thread to the core; closed by the destructor.
  struct ProbeMailbox {
    std::mutex mutex;
    Core* core = nullptr;
  };

  void checkAccess();
  void refuse();
  void leaveToApplication();
  void start();

  void onField(const PageEvent& e);
  void onRowField(const PageEvent& e);
  void onLinkField(const PageEvent& e);
  void addRow();
  void removeRow(const PageEvent& e);
  void pickColor(const std::string& color);
  void testLink(const PageEvent& e);
  void linkAnswered(int index, int attempt, const Result<long>& status);
  void onLogoFile(const PageFile& file);
  void launch();
  void launchFailed();
  void openApplication();

  // Redraws the page after an answer that came without a page event (cloud, link check).
  void redraw();
  std::string* linkField(int index);
  std::string text(const setup::Message& message) const;

  void renderChecking(Html& h) const;
  void renderProgress(Html& h) const;
  void renderTeam(Html& h) const;
  void renderRoster(Html& h) const;
  void renderIntegrations(Html& h) const;
  void renderLogo(Html& h) const;
  void renderLink(Html& h, int index) const;
  void renderLaunch(Html& h) const;
  void renderSuccess(Html& h) const;
  void renderFieldError(Html& h, const std::string& field) const;

  Core& core_;
  Stage stage_ = Stage::kChecking;
  bool accessAsked_ = false;  // the club document is being read for the access check
  setup::SetupForm form_;
  std::map<std::string, setup::Message> problems_;  // field id → its message after a launch
  std::array<LinkStatus, 3> links_;
  std::string logoPreview_;  // data: or download address
  std::string logoPath_;     // storage path once uploaded
  std::string logoProgress_;
  bool logoUploading_ = false;
  bool logoAuto_ = false;
  bool logoUpdated_ = false;
  std::shared_ptr<ProbeMailbox> mailbox_;
};

}  // namespace troka
