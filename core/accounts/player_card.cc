/*
 * Implements the shareable player card. At start, a page whose address carries player, club, team
 * and card parameters takes itself over, hides the welcome screen and asks the cloud's playerCard
 * function for the card. sharePlayerCard asks playerCardLink for a link and shows it in an alert.
 * This file sets visible_, loading_, card_ and error_, and render reads them.
 */
#include "core/accounts/player_card.h"

#include "base/log.h"
#include "core/boot_overlay.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/welcome_screen.h"

namespace troka {
namespace {

// Answers "" for a missing query parameter, so callers test for emptiness rather than presence.
std::string queryValue(const Core& core, const char* key) {
  const auto it = core.host.query.find(key);
  return it == core.host.query.end() ? "" : it->second;
}

}  // namespace

// Registers the sharePlayerCard page action; the handler captures `this` and passes the event's
// playerId argument.
PlayerCard::PlayerCard(Core& core) : core_(core) {
  core.onAction("sharePlayerCard",
                [this](const PageEvent& e) { sharePlayerCard(e.arg("playerId")); });
}

bool PlayerCard::checkShareablePlayerCard() {
  const std::string playerId = queryValue(core_, "player");
  if (playerId.empty()) return false;
  visible_ = true;
  core_.welcome().hide();
  // Deferred until after the next paint, so the splash is hidden and troka-auth-resolved is
  // emitted only once the card view has been drawn.
  core_.afterPaint([this] {
    core_.overlay().hideSplash();
    core_.bus().emit("troka-auth-resolved");
  });
  const Json request = {{"playerId", playerId},
                        {"clubId", queryValue(core_, "club")},
                        {"teamId", queryValue(core_, "team")},
                        {"card", queryValue(core_, "card")}};
  Cloud* cloud = core_.cloud();
  // Missing parameters were turned into "" by queryValue, so comparing the JSON value with ""
  // catches both absent and empty ones.
  if (!cloud || request["clubId"] == "" || request["teamId"] == "" || request["card"] == "") {
    // A link without its code (or a page without a service) cannot show anyone's card.
    error_ = core_._tkT("x.a59a0072", "Fiche joueur introuvable.");
    return true;
  }
  // loading_ stays true until the reply arrives, so render shows the loading line in the meantime.
  loading_ = true;
  cloud->callFunction("playerCard", request, [this](Result<Json> reply) {
    loading_ = false;
    if (!reply) {
      log::warn("accounts", "fiche joueur : " + reply.error().message);
      // A not-found error that carries a message shows that message; every other failure shows the
      // generic not-found text.
      error_ = reply.error().code == ErrorCode::kNotFound && !reply.error().message.empty()
                   ? reply.error().message
                   : core_._tkT("x.a59a0072", "Fiche joueur introuvable.");
      return;
    }
    card_ = std::move(*reply);
  });
  return true;
}

void PlayerCard::sharePlayerCard(const std::string& playerId) {
  Cloud* cloud = core_.cloud();
  if (!cloud || playerId.empty()) return;
  const std::string clubId = core_.CLUB_CONFIG.clubId;
  const std::string teamId = trokaGetActiveTeamId(core_.CLUB_CONFIG);
  cloud->callFunction(
      "playerCardLink", {{"clubId", clubId}, {"teamId", teamId}, {"playerId", playerId}},
      [this, clubId, teamId, playerId](Result<Json> reply) {
        if (!reply) {
          core_.showToast(reply.error().message.empty()
                              ? core_._tkT("ui.accessDenied", "Accès refusé. Réservé aux coachs.")
                              : reply.error().message,
                          "error");
          return;
        }
        std::string url = reply->value("link", "");
        // For example, player 7 of club c1 and team seniors gives the page address followed by
        // ?player=7&club=c1&team=seniors&card= and the code from the reply.
        if (url.empty()) {
          // The service does not know the public address: this page's own.
          url = core_.host.pageAddress() + "?player=" + playerId + "&club=" + clubId + "&team=" + teamId +
                "&card=" + reply->value("card", "");
        }
        core_.dialogs().customAlert(core_._tkT("m.linkIs", "Lien : {url}", Json{{"url", url}}));
      });
}

}  // namespace troka
