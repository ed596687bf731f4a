#pragma once
// The refresh of the club configuration from the cloud, once the page has loaded: the club
// document `clubs/{clubId}` (identity and colour) and the collection `clubs/{clubId}/teams`
// (the club's teams, TROKA_TEAMS). The cloud client reads them and hands the plain field JSON to
// applyClubRefresh; nothing here talks to the network.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "core/club_config.h"
#include "core/local_store.h"

namespace troka {

inline constexpr const char* kSetupPage = "/setup.html";
inline constexpr const char* kTeamsPage = "/teams.html";

// Whether the refresh runs: a club is chosen (not "__landing__" or "__select_club__") and a cloud
// client exists.
bool shouldRefreshClubFromCloud(const std::string& clubId, bool hasCloud);

// Whether `color` may become the club colour: "#" followed by 3, 4, 6 or 8 hexadecimal digits.
// The colour ends up in the page's style, so nothing else from a cloud document is accepted.
bool isClubColor(std::string_view color);

// What the refresh changed, for the core to re-apply.
struct ClubRefreshOutcome {
  bool documentFound = false;
  bool colorChanged = false;  // re-apply the theme colour
  bool logoChanged = false;   // re-apply the club logo (applyClubLogo)
  bool teamChanged = false;   // the configured team was not in the list; the first one is active
  std::vector<TeamInfo> TROKA_TEAMS;  // fills the team switcher
  // The club document's `onboardingComplete` is true.
  bool onboardingComplete = false;
};

// Applies what anybody may see of a club (the public presentation of a club document, or the
// document itself): present fields `primaryColor` (when isClubColor), `name` (the brand becomes
// "TROKA · " + name), `shortName`, `coachName`, `logo` replace the configuration's.
ClubRefreshOutcome applyClubPresentation(ClubConfig& config, const Json& fields);

// Applies the club document and the teams collection to `config`.
//   `clubDocument`: the document's fields; nullopt when it does not exist (then nothing changes
//   and the teams are not looked at). Present fields `primaryColor` (when isClubColor), `name`
//   (the brand becomes "TROKA · " + name), `shortName`, `coachName`, `logo` replace the
//   configuration's.
//   `teams`: the collection as an array of {"id", fields…}; an error gives an empty list. Each
//   team's name defaults to its id, its category to "". A non-empty list that lacks the
//   configured team makes the first team active: cloud keys rebuilt and the team stored under
//   "troka_<clubId>_active_team".
ClubRefreshOutcome applyClubRefresh(ClubConfig& config, const std::optional<Json>& clubDocument,
                                    const Result<Json>& teams, LocalStore& store);

// The reader the cloud client provides: reads the club document and the teams collection of
// `clubId`, then calls `done` on the core's executor with them (nullopt when the document does
// not exist; an error for a failed teams read).
using ClubCloudReader = std::function<void(
    const std::string& clubId,
    std::function<void(std::optional<Json> clubDocument, Result<Json> teams)> done)>;

// Whether the club document names `uid` among its administrators (`adminUids`, or `adminUid`),
// whatever the member document says.
bool listedClubAdmin(const Json& clubDocument, const std::string& uid);

// The inputs of the first-run redirect.
struct FirstRunInput {
  bool onboardingComplete = false;     // the club document says so
  bool sessionOnboardingDone = false;  // session key "troka_onboarding_done_<clubId>" is "1"
  std::string path;                    // the page's path ("/app", "/setup.html")
  bool isDemo = false;
  bool invitePending = false;  // address parameter "invite" or session key "troka_pending_invite"
  // The signed-in account administers the club (role "admin", or listed in the club document).
  bool isAdmin = false;
};

// Whether the page must go to the club's first-run set-up (kSetupPage): the set-up is not done
// (neither by the club document nor in this session), the page is neither the set-up page nor
// the team page, the club is not a demonstration club, no invitation is pending, and the account
// is an administrator (only an administrator may set the club up; the others open the
// application as it is).
bool needsFirstRunRedirect(const FirstRunInput& input);

}  // namespace troka
