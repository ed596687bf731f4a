/*
 * Runs the two club settings pages for members: the team member list with its role changes,
 * removals, invitations and edit dialog, and the player visibility toggles. The constructor
 * registers both pages and the page's action handlers. Loading, role, remove, edit and invite
 * actions check the admin role when they run; visibility ones check the staff role. load fetches
 * the club's member documents into docs_ and derives cards_ through members::memberCards, and each
 * successful service call reloads them. Visibility toggles go to the local store first and reach
 * the service in one delayed write.
 */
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

// Keeps at most the first `n` bytes of text coming from page events.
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
  // Shared guard for the member actions: the role is checked when the action fires, not when it is
  // registered.
  const auto admin = [this] { return nav::isAdminRole(core_.currentUserRole); };
  core_.onAction("members-load", [this, admin](const PageEvent&) {
    if (admin()) load();
  });
  core_.onAction("member-open", [this](const PageEvent& e) { openUid_ = bounded(e.arg("uid"), 128); });
  core_.onAction("member-close", [this](const PageEvent&) { openUid_.clear(); });
  // The new role must be one of the three known roles and the uid must be a loaded card. The uid
  // is copied because `c` points into cards_, which a reload may replace before the confirmation
  // runs.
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
    // An administrator's own card cannot be removed.
    if (!admin() || !c || c->self) return;
    const std::string uid = c->uid;
    std::string question = core_._tkT("m.removeFromClubConfirm", "Retirer {email} du club ? Cette action est irréversible.");
    question.replace(question.find("{email}"), 7, c->email);
    core_.dialogs().customConfirm(question, [this, uid] {
      call("removeMember", {{"clubId", core_.CLUB_CONFIG.clubId}, {"userId", uid}},
           core_._tkT("m.memberRemoved", "Membre retiré."));
    });
  });
  // Each opening starts from an empty invitation and error, and refreshes the team list.
  core_.onAction("member-invite-open", [this](const PageEvent&) {
    inviting_ = true;
    invite_ = {};
    inviteError_.clear();
    loadTeams();
  });
  core_.onAction("member-edit-open", [this, admin](const PageEvent& e) {
    if (admin()) openEdit(e.arg("uid"));
  });
  core_.onAction("member-edit-close", [this](const PageEvent&) { editing_.reset(); });
  core_.onAction("member-edit-field", [this](const PageEvent& e) {
    if (editing_) onEditField(e.arg("field"), bounded(e.arg("value"), 120));
  });
  core_.onAction("member-edit-save", [this, admin](const PageEvent&) {
    if (admin()) saveEdit();
  });
  core_.onAction("member-invite-close", [this](const PageEvent&) { inviting_ = false; });
  core_.onAction("member-invite-field", [this](const PageEvent& e) {
    const std::string field = e.arg("field"), value = bounded(e.arg("value"), 120);
    // Role, playerMode, subRole and clubRole accept only known values, and any other value leaves
    // the field unchanged. Jersey and height keep three characters, nickname 80 and licence 30;
    // "team" adds the id when absent and removes it when present.
    if (field == "role" && (value == "player" || value == "coach" || value == "admin")) invite_.role = value;
    else if (field == "email") invite_.email = value;
    else if (field == "firstName") invite_.firstName = value;
    else if (field == "lastName") invite_.lastName = value;
    else if (field == "birthDate") invite_.birthDate = value;
    else if (field == "playerId") invite_.playerId = value;
    else if (field == "playerMode" && (value == "existing" || value == "new")) invite_.playerMode = value;
    else if (field == "jersey") invite_.jersey = value.substr(0, 3);
    else if (field == "nickname") invite_.nickname = value.substr(0, 80);
    else if (field == "license") invite_.license = value.substr(0, 30);
    else if (field == "height") invite_.height = value.substr(0, 3);
    else if (field == "position") invite_.position = value;
    else if (field == "subRole" && members::isCoachFunction(value)) invite_.subRole = value;
    else if (field == "clubRole" && members::isClubFunction(value)) invite_.clubRole = value;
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
    // Flips the team's flag between "1" and "0", an absent flag counting as "0", then schedules
    // the service write.
    core_.store().set(key, core_.store().get(key).value_or("0") == "1" ? "0" : "1");
    scheduleVisibilityWrite();
  });
}

// Linear search in cards_; the pointer stays valid only until the next load replaces cards_.
const members::MemberCard* MembersPage::card(const std::string& uid) const {
  for (const members::MemberCard& c : cards_)
    if (c.uid == uid) return &c;
  return nullptr;
}

void MembersPage::load() {
  Cloud* cloud = core_.cloud();
  // While a load is in flight, further calls return at once, so requests made during it are
  // dropped rather than queued.
  if (!cloud || loading_) return;
  loading_ = true;
  error_.clear();
  cloud->getQuery({"clubs/" + core_.CLUB_CONFIG.clubId + "/users", {}, {}, 500}, Source::kServer,
                  [this](Result<QuerySnapshot> snap) {
                    loading_ = false;
                    // A failed query keeps the previous docs_ and cards_ and only sets error_.
                    if (!snap) {
                      error_ = core_._tkT("m.loadError", "Erreur de chargement");
                      return;
                    }
                    docs_.clear();
                    for (const DocSnapshot& d : snap->docs) docs_.emplace_back(d.id(), d.data);
                    const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"), Json::array());
                    // The signed-in user's uid marks his own card; with no user, "" is passed.
                    const auto user = core_.cloud() ? core_.cloud()->currentUser() : std::nullopt;
                    cards_ = members::memberCards(docs_, roster, trokaGetActiveTeamId(core_.CLUB_CONFIG),
                                                  user ? user->uid : "");
                  });
}

// Shared runner for role changes and removals. A failure shows the service's message, or a generic
// one, for 5000 ms and changes nothing else. Success closes the open member, shows `okText` and
// reloads the list.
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
  std::vector<int> numbers;
  const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"), Json::array());
  // Only roster ids that read as jersey numbers are collected, so the new-player check sees the
  // same numbers memberCards matches.
  for (const Json& p : roster.is_array() ? roster : Json::array())
    if (p.is_object())
      if (const auto n = members::jerseyNumber(p.value("id", Json()))) numbers.push_back(*n);
  if (const auto problem = members::inviteProblem(invite_, numbers)) {
    // The "{num}" placeholder of the duplicate-jersey message is filled with the jersey as typed.
    inviteError_ = core_._tkT(problem->first, problem->second, Json{{"num", invite_.jersey}});
    return;
  }
  Cloud* cloud = core_.cloud();
  // Validation runs before this guard, so a second send while one is pending can still update the
  // error shown but sends nothing.
  if (!cloud || sending_) return;
  if (invite_.role == "player" && invite_.playerMode == "new") {
    // The new player joins the roster at once, under his nickname or his full name.
    const std::string name = invite_.nickname.empty() ? invite_.firstName + " " + invite_.lastName : invite_.nickname;
    // The roster event is emitted before inviteMember is called and does not wait for its reply.
    core_.bus().emit("troka:roster-add-player", {{"number", invite_.jersey},
                                                 {"firstName", invite_.firstName},
                                                 {"lastName", invite_.lastName},
                                                 {"name", name}});
  }
  sending_ = true;
  inviteError_.clear();
  // The reply handler reads this copy, since reopening the dialog resets invite_ before the reply
  // may arrive.
  const members::InviteForm sent = invite_;
  cloud->callFunction("inviteMember",
                      members::inviteBody(invite_, core_.CLUB_CONFIG.clubId, trokaGetActiveTeamId(core_.CLUB_CONFIG)),
                      [this, sent](Result<Json> reply) {
                        sending_ = false;
                        // On failure the dialog stays open with the service's message, or a
                        // generic one when it is empty.
                        if (!reply) {
                          inviteError_ = reply.error().message.empty() ? core_._tkT("m.serverError", "Erreur serveur")
                                                                       : reply.error().message;
                          return;
                        }
                        inviting_ = false;
                        load();
                        // Anything but a JSON true for "mailed" counts as not sent, a missing
                        // field included.
                        if (reply->value("mailed", false) != true) {
                          // Nothing went out (no mail server, or the service does not know its
                          // public address): the administrator hands the link over himself.
                          std::string url = reply->value("link", "");
                          // Without a link in the reply, one is built from the page address, the
                          // returned token and the club id.
                          if (url.empty())
                            url = core_.host.pageAddress() + "?invite=" +
                                  reply->value("token", "") + "&club=" + core_.CLUB_CONFIG.clubId;
                          core_.dialogs().customAlert(core_._tkT(
                              "m.inviteNotMailed", "Invitation créée, mais aucun e-mail n'est parti. Transmettez ce lien à {email} : {url}",
                              Json{{"email", sent.email}, {"url", url}}));
                          return;
                        }
                        const std::string role = sent.role == "player" ? "Joueur" : sent.role == "coach" ? "Coach" : "Admin";
                        std::string text = core_._tkT("m.inviteSentTo", "Invitation {role} envoyée à {email} !");
                        text.replace(text.find("{role}"), 6, role);
                        text.replace(text.find("{email}"), 7, sent.email);
                        core_.showToast(text, "success");
                      });
}

void MembersPage::loadTeams() {
  // core_.TROKA_TEAMS seeds teams_ only when it is empty; the server's list replaces it only when
  // the query succeeds with at least one team.
  if (teams_.empty()) teams_ = core_.TROKA_TEAMS;
  Cloud* cloud = core_.cloud();
  if (!cloud) return;
  // The cached list may miss a team made on another device: the service's list is the one shown.
  cloud->getQuery({"clubs/" + core_.CLUB_CONFIG.clubId + "/teams", {}, {}, 200}, Source::kServer,
                  [this](Result<QuerySnapshot> snap) {
                    if (!snap) return;
                    std::vector<TeamInfo> teams;
                    for (const DocSnapshot& d : snap->docs)
                      teams.push_back({d.id(), members::fieldText(d.data, "name"), members::fieldText(d.data, "category")});
                    if (!teams.empty()) teams_ = std::move(teams);
                  });
}

void MembersPage::openEdit(const std::string& uid) {
  const members::MemberCard* c = card(uid);
  if (!c) return;
  // With no matching document the form is built from an empty object; if several entries share the
  // uid, the last one wins.
  Json doc = Json::object();
  for (const auto& [id, d] : docs_)
    if (id == uid) doc = d;
  const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"), Json::array());
  // The form sees the member from the active team, in the role his card shows there.
  editing_ = members::editFormFrom(uid, doc, roster, trokaGetActiveTeamId(core_.CLUB_CONFIG), c->role);
  editError_.clear();
  openUid_.clear();
  loadTeams();
}

void MembersPage::onEditField(const std::string& field, const std::string& value) {
  members::EditForm& f = *editing_;
  const auto toggle = [&](std::vector<std::string>& list) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) list.push_back(value);
    else list.erase(it);
  };
  if (field == "role" && (value == "player" || value == "coach" || value == "admin")) f.role = value;
  else if (field == "firstName") f.firstName = value;
  else if (field == "lastName") f.lastName = value;
  else if (field == "birthDate") f.birthDate = value;
  else if (field == "displayName") f.displayName = value;
  else if (field == "playerId") f.playerId = value;
  else if (field == "license") f.license = value;
  else if (field == "height") f.height = value;
  else if (field == "position") f.position = value;
  else if (field == "subRole" && members::isCoachFunction(value)) f.subRole = value;
  else if (field == "clubRole" && members::isClubFunction(value)) f.clubRole = value;
  else if (field == "team") toggle(f.teamIds);
  else if (field == "unfold") f.unfolded = !f.unfolded;
  else if (field == "row-add" && f.rows.size() < 20) f.rows.push_back({"", "player"});
  else if (field.rfind("row-", 0) == 0) {
    // "row-team-N", "row-role-N", "row-remove-N"
    const auto dash = field.rfind('-');
    // For "row-team-3" the last dash gives the index "3", and `what` is the text between "row-"
    // and that dash, "team".
    const std::string index = field.substr(dash + 1), what = field.substr(4, dash - 4);
    // Only one or two digits are read, so stoul cannot fail or overflow; indexes past the last row
    // are ignored.
    if (index.empty() || index.size() > 2 || index.find_first_not_of("0123456789") != std::string::npos) return;
    const std::size_t i = std::stoul(index);
    if (i >= f.rows.size()) return;
    // Row roles accept only player or coach here.
    if (what == "team") f.rows[i].teamId = value;
    else if (what == "role" && (value == "player" || value == "coach")) f.rows[i].role = value;
    else if (what == "remove") f.rows.erase(f.rows.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void MembersPage::saveEdit() {
  // editSaving_ blocks a second save while one is pending; validation faults are shown without
  // calling the service.
  if (!editing_ || editSaving_) return;
  if (const auto problem = members::editProblem(*editing_)) {
    editError_ = core_._tkT(problem->first, problem->second);
    return;
  }
  Cloud* cloud = core_.cloud();
  if (!cloud) return;
  editSaving_ = true;
  editError_.clear();
  cloud->callFunction("updateMember",
                      members::editBody(*editing_, core_.CLUB_CONFIG.clubId, trokaGetActiveTeamId(core_.CLUB_CONFIG)),
                      [this](Result<Json> reply) {
                        editSaving_ = false;
                        if (!reply) {
                          editError_ = reply.error().message.empty() ? core_._tkT("m.serverError", "Erreur serveur")
                                                                     : reply.error().message;
                          return;
                        }
                        // Only a successful save closes the dialog; a failure keeps the form with
                        // the service's message.
                        editing_.reset();
                        core_.showToast(core_._tkT("m.memberUpdated", "Membre mis à jour."), "success");
                        load();
                      });
}

void MembersPage::toggleHidden(const std::string& tab) {
  const auto& tabs = members::hideablePlayerTabs();
  // Only listed tabs can be toggled. The hidden list is read from navigation, toggled and stored
  // as JSON text under the team's key before the write is scheduled.
  if (std::none_of(tabs.begin(), tabs.end(), [&](const auto& t) { return tab == t.first; })) return;
  std::vector<std::string> hidden = core_.nav().hiddenPlayerTabs();
  auto it = std::find(hidden.begin(), hidden.end(), tab);
  if (it == hidden.end()) hidden.push_back(tab);
  else hidden.erase(it);
  core_.store().set(trokaTeamKey(core_.CLUB_CONFIG, "hiddenPlayerTabs"), Json(hidden).dump());
  scheduleVisibilityWrite();
}

void MembersPage::scheduleVisibilityWrite() {
  // The state reads "saving" from the first toggle until the write answers; restarting the timer
  // puts the write 400 ms after the last toggle.
  visibilityState_ = "saving";
  if (visibilityTimer_) core_.cancel(visibilityTimer_);
  // Quick toggles end in one write holding the list as it is then.
  visibilityTimer_ = core_.after(Millis(400), [this] {
    visibilityTimer_ = 0;
    Cloud* cloud = core_.cloud();
    // Without a cloud the settings stay local, yet the state still reads "saved".
    if (!cloud) {
      visibilityState_ = "saved";
      return;
    }
    const Json fields = {{"hiddenPlayerTabs", core_.nav().hiddenPlayerTabs()},
                         {"playerStatsSeeTeam",
                          core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam")).value_or("0") == "1"}};
    // Both fields are written to the club's "app_settings" document; a failure marks the state
    // "failed" and logs the message.
    cloud->commit({Write::set(core_.CLUB_CONFIG.firestoreKey + "/app_settings", fields, true)}, [this](Status s) {
      visibilityState_ = s ? "saved" : "failed";
      if (!s) log::warn("members", "visibilité joueurs : " + s.error().message);
    });
  });
}

}  // namespace troka
