/*
 * Gives the session guard its view of the cloud client and of this page's sign-in by implementing
 * SessionWatch over Core and Accounts. Each method looks up core_.cloud() afresh, so a missing
 * client yields neutral answers: not ready, not signed in, a stop function that does nothing, and
 * a successful refresh.
 */
#include "core/accounts/cloud_session_watch.h"

#include "core/accounts/accounts.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "wire/error_codes.h"

namespace troka::accounts {

bool CloudSessionWatch::cloudReady() const { return core_.cloud() != nullptr; }

bool CloudSessionWatch::signedIn() const {
  return core_.cloud() && core_.cloud()->currentUser().has_value();
}

std::function<void()> CloudSessionWatch::watchClub(
    const std::string& clubId, std::function<void(bool, bool)> onSnapshot,
    std::function<void(const std::string&)> onError) {
  Cloud* cloud = core_.cloud();
  // Without a client no listener is registered, neither callback ever runs, and the returned stop
  // function is a no-op.
  if (!cloud) return [] {};
  const ListenerId id = cloud->listenDoc(
      "clubs/" + clubId, ListenOptions{},
      [onSnapshot](const DocSnapshot& snap) { onSnapshot(snap.exists, snap.fromCache); },
      [onError](const Error& error) {
        // The server's reason is preferred; an empty reason falls back to the client error code
        // mapped by clientErrorCode.
        onError(error.reason.empty() ? cloud::clientErrorCode(error.code) : error.reason);
      });
  return [cloud, id] { cloud->stopListening(id); };
}

void CloudSessionWatch::refreshToken(std::function<void(const std::string&)> done) {
  Cloud* cloud = core_.cloud();
  if (!cloud) return done("");
  // Forces a token refresh. done gets an empty string on success and the failure reason otherwise,
  // so an empty string means the session still holds.
  cloud->getIdToken(true, [done](Result<std::string> token) {
    done(token ? std::string() : token.error().reason);
  });
}

bool CloudSessionWatch::unlocked() const { return accounts_.unlocked(); }

void CloudSessionWatch::logOut() { accounts_.logoutApp(); }

}  // namespace troka::accounts
