#pragma once
// A coach signed in to a cloud service on loopback, with players 4 to 8 on the team's roster and
// the shell booted, and a match against Saint-Jean started with those five.

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/signed_in_page_test_support.h"
#include "match/match_test_support.h"

namespace troka::testing_support {

inline bool startSignedInMatch(SignedInPage& signedIn) {
  if (!signedIn.signIn("coach")) return false;
  const Json roster = {{"players", Json::array({{{"id", 4}}, {{"id", 5}}, {{"id", 6}}, {{"id", 7}}, {{"id", 8}}})}};
  if (!signedIn.serverWrite("roster", roster).ok() || !signedIn.loadAndWait()) return false;
  signedIn.core().shell().fmBoot();
  setUpMatch(signedIn.page, {4, 5, 6, 7, 8}, {}, "Saint-Jean");
  signedIn.page.click("match-start");
  return true;
}

}  // namespace troka::testing_support
