#pragma once
// Refreshes the club configuration from the cloud: the club document and the club's teams, read
// through the cloud client and applied to the core's configuration (identity, colour, logo, the
// teams list); then the club's first-run set-up when it is not done. Runs when the page has
// loaded and again at each sign-in (a member's reads need an account).

namespace troka {

class Core;

// Starts the refresh now and at every later sign-in.
void startClubRefresh(Core& core);
// One refresh.
void refreshClubFromCloud(Core& core);

}  // namespace troka
