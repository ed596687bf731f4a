#pragma once
// Sign-in on one page: the auth view with its staff and player forms, password reset, the
// session restore at start (the 24-hour role cache and the grace timers), unlocking the
// application, the invitation flow, the demonstration entry and sign-out.
//
// The member document clubs/{clubId}/users/{uid} decides everything an account may do
// (member_resolution.h). A document the server confirms missing never lets anyone in; a miss
// from the local cache only means "not known yet" and keeps waiting. A manual sign-in holds the
// session listener off (and keeps the boot overlay up through TROKA_LOGIN_BUSY) until it ends.
// Lives as long as its core; everything runs on the core's executor.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/scheduler.h"
#include "core/cloud/cloud.h"

namespace troka {

class ClubPicker;
class Core;
class PlayerCard;
class UserTeams;
class Html;
class SessionGuard;
struct PageEvent;

namespace accounts {
struct Message;
class CloudSessionWatch;
}  // namespace accounts

// What the demonstration entry signs in with (settings of the installation).
struct DemoAccount {
  std::string email;
  std::string password;
};

class Accounts {
 public:
  static constexpr Millis kGraceNative{30000};
  static constexpr Millis kGrace{8000};
  static constexpr Millis kServerRetry{750};
  static constexpr int kServerReads = 4;
  static constexpr Millis kLogoutReload{100};

  explicit Accounts(Core& core);
  ~Accounts();

  // The boot's sign-in decision: an invitation link, else the session listener.
  void decide();

  // verifyCoachLogin / verifyPlayerLogin: the two forms of the auth view.
  void verifyCoachLogin(const std::string& email, const std::string& password);
  void verifyPlayerLogin(const std::string& email, const std::string& password);
  void sendPasswordReset();
  // loginSuccess(role, playerId): stores the resolved session and unlocks.
  void loginSuccess(const std::string& role, std::optional<int> playerId);
  // unlockApp(): once per page life; reveals the application once the team data is loaded.
  void unlockApp();
  // logoutUser asks first; logoutApp signs out at once, forgets this device's session, reloads.
  void logoutUser();
  void logoutApp();
  // initAuthScreen(): the auth view, or the welcome screen when neither bypassed nor remembered.
  void initAuthScreen();
  void trokaWelcomeDemo();

  bool unlocked() const { return unlocked_; }
  ClubPicker& clubs() { return *clubs_; }
  // trokaLoadUserTeams (user_teams.h).
  UserTeams& userTeams() { return *userTeams_; }
  // checkShareablePlayerCard / sharePlayerCard (player_card.h).
  PlayerCard& playerCard() { return *playerCard_; }
  bool authViewVisible() const { return authVisible_; }
  // The players' statistics scope (see accounts::selfScopeId).
  std::optional<std::string> trokaSelfScopeId() const;
  // The mode marks of the main view ("admin-mode staff-mode", "player-mode"…), "" signed out.
  std::string modeClasses() const;

  void render(Html& html) const;

 private:
  friend class accounts::CloudSessionWatch;
  enum class InviteStage { kNone, kChecking, kInvalid, kForm, kCreating, kDone };
  using DocResult = Result<DocSnapshot>;

  // session restore
  void onAuthChanged(const std::optional<AuthUser>& user);
  void restoreFromCache(const std::string& role, std::optional<int> playerId);
  // The packaged applications start without a club: `then` runs once the account's club is
  // active; otherwise a panel, the message or a reload takes over and the sign-in ends.
  void afterClubChosen(std::function<void()> then);
  // "troka-club-activated" while a signed-in account waits for its club: let it in.
  void onClubActivated();
  void restoreFromServer(bool retried);
  void refreshInBackground();
  // reads clubs/{club}/users/{uid}
  void readMember(Source source, std::function<void(DocResult)> done);
  // Adopts the document: moves to a team the account belongs to when needed, stores and unlocks.
  // Answers false when the account has no role in any team of this club.
  bool adopt(const Json& memberDoc);
  void showAuthView(bool bypassed);
  void hideAuthView();
  void authFailed(const std::string& key, const std::string& french, bool signOut);
  void beginManualSignIn();
  void endManualSignIn();
  void resolvePlayerSession(int attempt);
  std::string clubId() const;

  // invitations (invitation_flow.cc)
  bool startInvitation();
  void checkInvitation();
  void submitAdminSignup(const PageEvent& e);
  // Creates the account of the form's address, then joins the club with the invitation held;
  // `joined` runs once joined, the form's error shows any failure.
  void signUpAndJoin(const std::string& password, std::function<void()> joined);
  void acceptCreatedAccount(std::function<void()> joined);
  void inviteFailed(const std::string& message);
  void showInviteError(const accounts::Message& message);

  // "Créer mon club" on a device whose own service creates clubs (local_club_flow.cc): the
  // invitation's account form with the club's name, then the usual staff sign-in.
  void openLocalClubForm();
  void submitLocalClub(const PageEvent& e);

  void renderAuthView(Html& h) const;
  void renderInvitation(Html& h) const;

  Core& core_;
  std::unique_ptr<accounts::CloudSessionWatch> watch_;
  std::unique_ptr<SessionGuard> guard_;
  std::unique_ptr<ClubPicker> clubs_;
  std::unique_ptr<UserTeams> userTeams_;
  std::unique_ptr<PlayerCard> playerCard_;
  ListenerId authListener_ = 0;
  bool unlocked_ = false;
  bool loggingOut_ = false;  // this application is logging out (the page reloads next)
  bool authSeen_ = false;
  bool manualSignIn_ = false;
  bool authVisible_ = false;
  bool authBypassed_ = false;
  std::string authTab_ = "staff";  // "staff" or "player"
  std::string staffEmail_;         // the staff form's address, for the password reset
  std::string formError_;
  TimerId graceTimer_ = 0;
  bool demoBusy_ = false;

  InviteStage invite_ = InviteStage::kNone;
  std::string inviteToken_, inviteClub_, inviteEmail_, inviteRole_, inviteError_, signupEmail_;
  std::string signupPassword_;
  bool localClub_ = false;  // the account form creates the club first
  std::string localClubName_;
};

}  // namespace troka
