#pragma once
// The stale-session guard's view of the cloud client and of this page's sign-in.

#include "core/session_guard.h"

namespace troka {

class Accounts;
class Core;

namespace accounts {

class CloudSessionWatch : public SessionWatch {
 public:
  CloudSessionWatch(Core& core, Accounts& accounts) : core_(core), accounts_(accounts) {}

  bool cloudReady() const override;
  bool signedIn() const override;
  std::function<void()> watchClub(const std::string& clubId,
                                  std::function<void(bool exists, bool fromCache)> onSnapshot,
                                  std::function<void(const std::string& code)> onError) override;
  void refreshToken(std::function<void(const std::string& error)> done) override;
  bool unlocked() const override;
  void logOut() override;

 private:
  Core& core_;
  Accounts& accounts_;
};

}  // namespace accounts
}  // namespace troka
