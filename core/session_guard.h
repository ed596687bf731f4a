#pragma once
// Signs out a session whose club or account disappeared on the server. Armed when a club is
// activated and 2, 5 and 10 s after start, at most once per sign-in, only with a cloud client, a
// signed-in user and a real club. It watches the club document and forces an identity-token
// refresh every 5 minutes; a fatal sign is handled once: a toast, then the log-out 800 ms later.

#include <functional>
#include <string>

#include "base/scheduler.h"

namespace troka {

class Core;

// What the guard needs from the cloud client and the sign-in flow.
class SessionWatch {
 public:
  virtual ~SessionWatch() = default;
  // Whether the cloud client exists and a user is signed in.
  virtual bool cloudReady() const = 0;
  virtual bool signedIn() const = 0;
  // Listens to the club document. `onSnapshot(exists, fromCache)` for each snapshot,
  // `onError(code)` with "permission-denied", "unauthenticated"… Returns a function that stops it.
  virtual std::function<void()> watchClub(const std::string& clubId,
                                          std::function<void(bool exists, bool fromCache)> onSnapshot,
                                          std::function<void(const std::string& code)> onError) = 0;
  // Forces a refresh of the identity token; `done("")` on success, else the "auth/…" code.
  virtual void refreshToken(std::function<void(const std::string& error)> done) = 0;
  // Whether the application is unlocked (signed in and past the sign-in screens).
  virtual bool unlocked() const = 0;
  // Logs out (the application's log-out, or a sign-out and reload).
  virtual void logOut() = 0;
};

class SessionGuard {
 public:
  static constexpr Millis kTokenCheck{300000};
  static constexpr Millis kLogoutDelay{800};

  SessionGuard(Core& core, SessionWatch& watch);

  // Arms the guard when its conditions hold; does nothing when already armed for this sign-in.
  void arm();
  // A sign-out was observed: stop watching; the next sign-in may arm again.
  void disarm();

  bool armed() const { return armed_; }
  bool fatalHandled() const { return fatal_; }

 private:
  void fatal();

  Core& core_;
  SessionWatch& watch_;
  bool armed_ = false;
  bool fatal_ = false;
  std::function<void()> stopListening_;
  TimerId tokenTimer_ = 0;
};

}  // namespace troka
