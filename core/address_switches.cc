/*
 * Applies the logout and autodemo query switches to the local store and sign-in hooks, and reports
 * the address the page should show instead. Logout is checked first and returns at once, so it
 * wins when both switches are on. Autodemo stores the active club, the remember flag and a
 * time-stamped player role before asking for the demonstration sign-in. When the hook is missing
 * or the sign-in fails, only the remember flag is removed.
 */
#include "core/address_switches.h"

#include "base/log.h"
#include "core/local_store.h"

namespace troka {
namespace {

// A switch counts as on only when its value is exactly "1", so "0", "true" or an absent key all
// leave it off.
bool flag(const std::map<std::string, std::string>& query, const char* name) {
  auto it = query.find(name);
  return it != query.end() && it->second == "1";
}

// Only plain club ids go back into the address.
bool isSlug(const std::string& id) {
  // Ids longer than 64 characters, or holding anything but letters, digits, '-' or '_', are
  // refused, so a value like "\"><script>" never reaches the address.
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id) {
    if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
  }
  return true;
}

}  // namespace

AddressSwitchOutcome applyAddressSwitches(const std::string& path,
                                          const std::map<std::string, std::string>& query,
                                          LocalStore& store, const AuthSwitchHooks& hooks,
                                          std::int64_t nowMillis) {
  AddressSwitchOutcome out;
  if (flag(query, "logout")) {
    store.remove("troka_remember_me");
    auto club = query.find("club");
    out.replaceUrl = path;
    // Only the club parameter survives the clean-up, and only when it passes isSlug; every other
    // query parameter is dropped.
    if (club != query.end() && isSlug(club->second)) *out.replaceUrl += "?club=" + club->second;
    if (hooks.signOut) hooks.signOut();
    out.signedOut = true;
    return out;
  }
  if (flag(query, "autodemo")) {
    const std::string club = "demo-review";
    store.set("troka_active_clubId", club);
    store.set("troka_remember_me", "1");
    store.set(club + "_user_role", "player");
    store.set(club + "_user_role_ts", std::to_string(nowMillis));
    out.replaceUrl = path + "?club=" + club;
    out.demoStarted = true;
    // The lambda holds the store by reference, and the completion at the sign-in call copies it,
    // so the store must outlive the asynchronous sign-in.
    auto failed = [&store](const std::string& why) {
      store.remove("troka_remember_me");
      log::warn("autodemo", "sign-in échoué : " + why);
    };
    if (!hooks.signInDemo) {
      failed("connexion indisponible sur cette installation");
      // Even without a sign-in hook, the outcome keeps demoStarted and the demo address, and the
      // club and role stay stored.
      return out;
    }
    hooks.signInDemo([failed](Status status) {
      if (!status.ok()) failed(status.error().message);
    });
  }
  return out;
}

}  // namespace troka
