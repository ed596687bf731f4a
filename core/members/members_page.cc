#include "core/members/members_page.h"

#include <algorithm>

#include "base/log.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/access.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "core/settings/settings_home.h"

namespace troka {
namespace {

std::string bounded(const std::string& s, std::size_t n) { return s.substr(0, n); }

}  // namespace

MembersPage::MembersPage(Core& core) : core_(core) {
  SettingsHome::ModulePage team;
  team.id = "team";
  team.visible = [this] { return nav::isAdminRole(core_.currentUserRole); };
  team.title = [this] { return core_._tkT("m.membersTitle", "Membres de l'équipe"); };
  team.render = [this](Html& h) { renderMembers(h); };
  team.opened = [this] { load(); };
  team.group = [this] { return core_._tkT("x.40140198", "Club"); };
  core_.settingsHome().addPage(std::move(team));
  SettingsHome::ModulePage players;
  players.id = "players";
  players.visible = [this] { return nav::isStaffRole(core_.currentUserRole); };
  players.title = [this] { return core_._tkT("m.visibilityTitle", "Visibilité joueurs"); };
  players.render = [this](Html& h) { renderVisibility(h); };
  players.group = [this] { return core_._tkT("x.40140198", "Club"); };
  core_.settingsHome().addPage(std::move(players));
  const auto admin = [this] { return nav::isAdminRole(core_.currentUserRole); };
  core_.onAction("members-load", [this, admin](const PageEvent&) {
    if (admin()) load();
  });
  core_.onAction("member-open", [this](const PageEvent& e) { openUid_ = bounded(e.arg("uid"), 128); });
  core_.onAction("member-close", [this](const PageEvent&) { openUid_.clear(); });
  core_.onAction("member-role", [this, admin](const PageEvent& e) {
    const std::string role = e.arg("role");
    const members::MemberCard* c = card(e.arg("uid"));
    if (!admin() || !c || (role != "admin" && role != "coach" && role != "player")) return;
    const std::string uid = c->uid;
    std::string question = core_._tkT("m.changeRoleConfirm", "Changer le rôle en « {role} » ?");
    question.replace(question.find("{role}"), 6, role);
    core_.dialogs().customConfirm(question, [this, uid, role] {
      call("updateMemberRole", {{"clubId", core_.CLUB_CONFIG.clubId}, {"userId", uid}, {"newRole", role}},
           core_._tkT("m.roleUpdated", "Rôle mis à jour."));
    }, {false, ""});
  });
  core_.onAction("member-remove", [this, admin](const PageEvent& e) {
    const members::MemberCard* c = card(e.arg("uid"));
    if (!admin() || !c || c->self) return;
    const std::string uid = c->uid;
    std::string question = core_._tkT("m.removeFromClubConfirm", "Retirer {email} du club ? Cette action est irréversible.");
    question.replace(question.find("{email}"), 7, c->email);
    core_.dialogs().customConfirm(question, [this, uid] {
      call("removeMember", {{"clubId", core_.CLUB_CONFIG.clubId}, {"userId", uid}},
           core_._tkT("m.memberRemoved", "Membre retiré."));
    });
  });
  core_.onAction("member-invite-open", [this](const PageEvent&) {
    inviting_ = true;
    invite_ = {};
    inviteError_.clear();
  });
  core_.onAction("member-invite-close", [this](const PageEvent&) { inviting_ = false; });
  core_.onAction("member-invite-field", [this](const PageEvent& e) {
    const std::string field = e.arg("field"), value = bounded(e.arg("value"), 120);
    if (field == "role" && (value == "player" || value == "coach" || value == "admin")) invite_.role = value;
    else if (field == "email") invite_.email = value;
    else if (field == "firstName") invite_.firstName = value;
    else if (field == "lastName") invite_.lastName = value;
    else if (field == "birthDate") invite_.birthDate = value;
    else if (field == "playerId") invite_.playerId = value;
    else if (field == "subRole" && (value == "head" || value == "assistant" || value == "manager")) invite_.subRole = value;
    else if (field == "team") {
      auto it = std::find(invite_.teamIds.begin(), invite_.teamIds.end(), value);
      if (it == invite_.teamIds.end()) invite_.teamIds.push_back(value);
      else invite_.teamIds.erase(it);
    }
  });
  core_.onAction("member-invite-send", [this, admin](const PageEvent&) {
    if (admin()) sendInvite();
  });
  core_.onAction("visibility-tab", [this](const PageEvent& e) {
    if (nav::isStaffRole(core_.currentUserRole)) toggleHidden(e.arg("tab"));
  });
  core_.onAction("visibility-team-stats", [this](const PageEvent&) {
    if (!nav::isStaffRole(core_.currentUserRole)) return;
    const std::string key = trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam");
    core_.store().set(key, core_.store().get(key).value_or("0") == "1" ? "0" : "1");
    scheduleVisibilityWrite();
  });
}

const members::MemberCard* MembersPage::card(const std::string& uid) const {
  for (const members::MemberCard& c : cards_)
    if (c.uid == uid) return &c;
  return nullptr;
}

void MembersPage::load() {
  Cloud* cloud = core_.cloud();
  if (!cloud || loading_) return;
  loading_ = true;
  error_.clear();
  cloud->getQuery({"clubs/" + core_.CLUB_CONFIG.clubId + "/users", {}, {}, 500}, Source::kServer,
                  [this](Result<QuerySnapshot> snap) {
                    loading_ = false;
                    if (!snap) {
                      error_ = core_._tkT("m.loadError", "Erreur de chargement");
                      return;
                    }
                    std::vector<std::pair<std::string, Json>> docs;
                    for (const DocSnapshot& d : snap->docs) docs.emplace_back(d.id(), d.data);
                    const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"), Json::array());
                    const auto user = core_.cloud() ? core_.cloud()->currentUser() : std::nullopt;
                    cards_ = members::memberCards(docs, roster, trokaGetActiveTeamId(core_.CLUB_CONFIG),
                                                  user ? user->uid : "");
                  });
}

void MembersPage::call(const std::string& function, Json body, const std::string& okText) {
  Cloud* cloud = core_.cloud();
  if (!cloud) return;
  cloud->callFunction(function, std::move(body), [this, okText](Result<Json> reply) {
    if (!reply) {
      core_.showToast(core_._tkT("m.errorPrefix", "Erreur :") + " " +
                          (reply.error().message.empty() ? core_._tkT("m.error", "Erreur") : reply.error().message),
                      "error", 5000);
      return;
    }
    openUid_.clear();
    core_.showToast(okText, "success");
    load();
  });
}

void MembersPage::sendInvite() {
  if (const auto problem = members::inviteProblem(invite_)) {
    inviteError_ = core_._tkT(problem->first, problem->second);
    return;
  }
  Cloud* cloud = core_.cloud();
  if (!cloud || sending_) return;
  sending_ = true;
  inviteError_.clear();
  const members::InviteForm sent = invite_;
  cloud->callFunction("inviteMember",
                      members::inviteBody(invite_, core_.CLUB_CONFIG.clubId, trokaGetActiveTeamId(core_.CLUB_CONFIG)),
                      [this, sent](Result<Json> reply) {
                        sending_ = false;
                        if (!reply) {
                          inviteError_ = reply.error().message.empty() ? core_._tkT("m.serverError", "Erreur serveur")
                                                                       : reply.error().message;
                          return;
                        }
                        inviting_ = false;
                        const std::string role = sent.role == "player" ? "Joueur" : sent.role == "coach" ? "Coach" : "Admin";
                        std::string text = core_._tkT("m.inviteSentTo", "Invitation {role} envoyée à {email} !");
                        text.replace(text.find("{role}"), 6, role);
                        text.replace(text.find("{email}"), 7, sent.email);
                        core_.showToast(text, "success");
                        load();
                      });
}

void MembersPage::toggleHidden(const std::string& tab) {
  const auto& tabs = members::hideablePlayerTabs();
  if (std::none_of(tabs.begin(), tabs.end(), [&](const auto& t) { return tab == t.first; })) return;
  std::vector<std::string> hidden = core_.nav().hiddenPlayerTabs();
  auto it = std::find(hidden.begin(), hidden.end(), tab);
  if (it == hidden.end()) hidden.push_back(tab);
  else hidden.erase(it);
  core_.store().set(trokaTeamKey(core_.CLUB_CONFIG, "hiddenPlayerTabs"), Json(hidden).dump());
  scheduleVisibilityWrite();
}

void MembersPage::scheduleVisibilityWrite() {
  visibilityState_ = "saving";
  if (visibilityTimer_) core_.cancel(visibilityTimer_);
  // Quick toggles end in one write holding the list as it is then.
  visibilityTimer_ = core_.after(Millis(400), [this] {
    visibilityTimer_ = 0;
    Cloud* cloud = core_.cloud();
    if (!cloud) {
      visibilityState_ = "saved";
      return;
    }
    const Json fields = {{"hiddenPlayerTabs", core_.nav().hiddenPlayerTabs()},
                         {"playerStatsSeeTeam",
                          core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam")).value_or("0") == "1"}};
    cloud->commit({Write::set(core_.CLUB_CONFIG.firestoreKey + "/app_settings", fields, true)}, [this](Status s) {
      visibilityState_ = s ? "saved" : "failed";
      if (!s) log::warn("members", "visibilité joueurs : " + s.error().message);
    });
  });
}

}  // namespace troka
