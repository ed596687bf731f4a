#include "core/test_actions.h"

#include <stdexcept>

#include "core/app_shell.h"
#include "core/boot_overlay.h"
#include "core/cloud/cloud_client.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/ui_helpers.h"
#include "core/welcome_screen.h"

namespace troka {

void registerTestActions(Core& core) {
  // ?test-busy=1 holds the sign-in busy forever: the overlay must still go at its ceiling.
  auto decide = core.signInDecision;
  core.signInDecision = [decide](Core& c) {
    auto it = c.host.query.find("test-busy");
    if (it != c.host.query.end() && it->second == "1") {
      c.TROKA_LOGIN_BUSY = true;
      return;
    }
    decide(c);
  };
  core.onAction("test-confirm", [&core](const PageEvent& e) {
    ConfirmOptions options;
    options.danger = e.arg("danger") != "false";
    core.dialogs().customConfirm(e.arg("text"), [&core] { core.showToast("confirm:yes"); }, options);
  });
  core.onAction("test-prompt", [&core](const PageEvent& e) {
    core.dialogs().customPrompt(e.arg("text"), e.arg("hint"), e.arg("initial"),
                                [&core](const std::string& v) { core.showToast("prompt:" + v); });
  });
  core.onAction("test-alert", [&core](const PageEvent& e) { core.dialogs().customAlert(e.arg("text")); });
  core.onAction("test-fail", [](const PageEvent&) -> void {
    throw std::runtime_error("échec volontaire du test");
  });
  core.onAction("test-unlock", [&core](const PageEvent&) {
    core.welcome().hide();
    core.shell().showApp();
  });
  // Stands in for the sign-in until accounts exist: the role and the linked player number.
  core.onAction("test-set-role", [&core](const PageEvent& e) {
    core.currentUserRole = e.arg("role");
    const std::string player = e.arg("player");
    core.loggedInPlayerId = player.empty() ? std::nullopt : std::optional<int>(std::stoi(player));
  });
  core.onAction("test-set-key", [&core](const PageEvent& e) {
    core.store().set(e.arg("key"), e.arg("value"));
  });
  // Records, as the match module will, that the running match was saved before a reload.
  core.bus().on("troka:persist-match", [&core](const Json&) {
    core.store().set("troka_test_match_saved_at", std::to_string(core.scheduler().now()));
  });
  core.onAction("test-get-key", [&core](const PageEvent& e) {
    core.showToast("key:" + core.store().get(e.arg("key")).value_or("(absent)"));
  });
  // Cuts this page's cloud connection as if the device had lost the network, and gives it back.
  core.onAction("test-network", [&core](const PageEvent& e) {
    auto* client = dynamic_cast<CloudClient*>(core.cloud());
    if (!client) return;
    if (e.arg("online") == "false") {
      client->suspendNetwork();
    } else {
      client->resumeNetwork();
    }
  });
  core.onAction("test-skeleton", [&core](const PageEvent& e) {
    showSkeletonCards(core, "home-widgets", 3, e.arg("type").empty() ? "card" : e.arg("type"));
  });
}

}  // namespace troka
