#pragma once
// trokaLoadUserTeams: the teams of the active club the signed-in account may switch to, read
// from the cloud (the club document, its teams and the account's member document) and filtered
// by visibleTeams (member_resolution.h). The answer is kept for the account and club it was made
// for until a forced refresh; concurrent loads share one read. Runs on the core's executor.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/accounts/member_resolution.h"

namespace troka {

class Core;

class UserTeams {
 public:
  using Teams = std::vector<accounts::TeamEntry>;

  explicit UserTeams(Core& core) : core_(core) {}

  // Answers the account's teams, from the kept answer unless `forceRefresh`. Nobody signed in,
  // no club, or the teams unreadable: an empty list, which is not kept.
  void trokaLoadUserTeams(bool forceRefresh, std::function<void(Teams)> done);

 private:
  void answer(Teams teams, bool keep, const std::string& owner);

  Core& core_;
  std::optional<Teams> cached_;
  std::string cachedFor_;  // "<uid>/<clubId>" of the kept answer
  std::string loadingFor_;
  std::vector<std::function<void(Teams)>> waiting_;
};

}  // namespace troka
