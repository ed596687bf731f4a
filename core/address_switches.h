#pragma once
// The two address switches read when the cloud client starts:
//   logout=1    forget the remembered session, clean the address (keeping club=<id>) and sign out;
//   autodemo=1  open the shared demonstration as a remembered player of "demo-review".
// The sign-in side (sign out, sign in with the demonstration account) comes from the accounts
// module through `AuthSwitchHooks`; until it exists, the demonstration sign-in fails cleanly.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/result.h"

namespace troka {

class LocalStore;

struct AuthSwitchHooks {
  std::function<void()> signOut;
  // Signs in with the demonstration account (address and password are settings) with local
  // persistence; `done` receives the outcome.
  std::function<void(std::function<void(Status)> done)> signInDemo;
};

struct AddressSwitchOutcome {
  std::optional<std::string> replaceUrl;  // the address the page must show instead
  bool signedOut = false;
  bool demoStarted = false;
};

// Applies the switches of `query` for a page at `path`. `nowMillis` stamps the stored role.
AddressSwitchOutcome applyAddressSwitches(const std::string& path,
                                          const std::map<std::string, std::string>& query,
                                          LocalStore& store, const AuthSwitchHooks& hooks,
                                          std::int64_t nowMillis);

}  // namespace troka
