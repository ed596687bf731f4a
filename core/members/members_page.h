#pragma once
// The club's members as an administrator manages them (settings page "team": list, invitation,
// role change, removal through the service's functions) and what players may see, as the staff
// choose it (settings page "players").

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/scheduler.h"
#include "core/club_config.h"
#include "core/members/member_form.h"
#include "core/members/member_list.h"

namespace troka {

class Core;
class Html;

class MembersPage {
 public:
  explicit MembersPage(Core& core);

 private:
  void load();
  void renderMembers(Html& h) const;
  void renderActions(Html& h, const members::MemberCard& card) const;
  void renderInvite(Html& h) const;
  void renderEdit(Html& h) const;
  void renderRosterSelect(Html& h, const char* action, const char* id, const std::string& value) const;
  void renderPositionSelect(Html& h, const char* action, const char* id, const std::string& value) const;
  void renderTeamToggles(Html& h, const char* action, const std::vector<std::string>& chosen) const;
  void renderFunctionSelect(Html& h, const char* action, const std::string& role, const std::string& value) const;
  void loadTeams();
  void openEdit(const std::string& uid);
  void onEditField(const std::string& field, const std::string& value);
  void saveEdit();
  void renderVisibility(Html& h) const;
  void call(const std::string& function, Json body, const std::string& okText);
  void sendInvite();
  void toggleHidden(const std::string& tab);
  void scheduleVisibilityWrite();
  const members::MemberCard* card(const std::string& uid) const;

  Core& core_;
  std::vector<members::MemberCard> cards_;
  std::vector<std::pair<std::string, Json>> docs_;
  std::vector<TeamInfo> teams_;  // the club's teams as the service lists them
  bool loading_ = false;
  std::string error_;
  std::string openUid_;
  bool inviting_ = false;
  bool sending_ = false;
  members::InviteForm invite_;
  std::string inviteError_;
  std::optional<members::EditForm> editing_;
  bool editSaving_ = false;
  std::string editError_;
  std::string visibilityState_;  // "" | "saving" | "saved" | "failed"
  TimerId visibilityTimer_ = 0;
};

}  // namespace troka
