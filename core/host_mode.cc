/*
 * Decides at boot what kind of host runs the core and which club it opens, from the page's
 * address, the stored keys and the build settings. detectHost first marks the host as native,
 * desktop or plain browser. It then picks the club id in a fixed precedence. Bundled hosts take
 * the stored club or the selection marker. Browsers try development hosts, the demonstration host
 * and the account-following rule, and otherwise land on the landing marker. Later steps can
 * override the club for the apex application, ask for a redirect to "/", and set the selection and
 * demo flags from the final id.
 */
#include "core/host_mode.h"

#include <algorithm>

#include "base/strings.h"

namespace troka {
namespace {

// rfind starting at position 0 can only match at index 0, so this is a prefix test.
bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// The prefix includes the slash, so "/lively" is not a live path.
bool isLivePath(const std::string& path) { return path == "/live" || startsWith(path, "/live/"); }

// On a host where the club follows the account: the club `?club=` names (known here or not: its
// public face is read from the cloud), else the one this browser opened last.
std::optional<std::string> followedClub(const HostInfo& host, const BootKeys& keys,
                                        const std::function<bool(const std::string&)>& isKnownClub) {
  // A `?club=` value only has to be well formed, so "asnord" passes but "../x" falls through to
  // the stored club. The stored club, by contrast, must also be known.
  auto club = host.query.find("club");
  if (club != host.query.end() && isClubId(club->second)) return club->second;
  if (keys.activeClubId && isKnownClub(*keys.activeClubId)) return keys.activeClubId;
  return std::nullopt;
}

// Landing and club-creation pages of the public site: served as they are, never redirected.
bool isLandingPage(const std::string& path) {
  return path == "/index.html" || startsWith(path, "/landing") || startsWith(path, "/creer-club") ||
         startsWith(path, "/create-club");
}

}  // namespace

bool isAppPath(const std::string& path) {
  return path == "/app" || startsWith(path, "/app/") || startsWith(path, "/app.html") ||
         isLivePath(path);
}

bool isFanDeepLink(const std::string& path, const std::map<std::string, std::string>& query) {
  auto flag = [&](const char* name) {
    auto it = query.find(name);
    return it != query.end() && it->second == "1";
  };
  return isLivePath(path) || flag("fan") || flag("live");
}

HostFlags detectHost(const HostInfo& host, const BootKeys& keys, const HostSettings& settings,
                     const std::function<bool(const std::string&)>& isKnownClub) {
  HostFlags f;
  // The scheme is the text before the first ':', lowercased, so "HTTPS:" becomes "https". A
  // protocol without ':' is taken whole.
  const std::string scheme = asciiLower(host.protocol.substr(0, host.protocol.find(':')));
  const std::string hostname = asciiLower(host.hostname);

  f.TROKA_IS_NATIVE = host.nativePlatform ||
                      std::find(settings.nativeSchemes.begin(), settings.nativeSchemes.end(),
                                scheme) != settings.nativeSchemes.end();
  f.TROKA_IS_DESKTOP =
      host.desktopBridge || scheme == settings.desktopScheme || hostname == settings.desktopHost;
  // Bundled hosts skip every browser rule below: they get no landing, no redirect and no apex
  // application.
  f.TROKA_IS_BUNDLED = f.TROKA_IS_NATIVE || f.TROKA_IS_DESKTOP;

  bool landingSource = false;
  if (f.TROKA_IS_BUNDLED) {
    f.TROKA_CLUB_ID = keys.activeClubId.value_or("");
    // An empty stored club counts the same as none.
    if (f.TROKA_CLUB_ID.empty()) f.TROKA_CLUB_ID = kSelectClub;
  } else {
    const bool dev = std::find(settings.devHosts.begin(), settings.devHosts.end(), hostname) !=
                         settings.devHosts.end() ||
                     hostname == settings.productDomain;
    if (dev) {
      f.TROKA_CLUB_ID = keys.devClub.value_or("");
      if (f.TROKA_CLUB_ID.empty()) f.TROKA_CLUB_ID = settings.defaultDevClub;
    } else if (hostname == "demo." + settings.productDomain) {
      f.TROKA_CLUB_ID = "demo";
    } else if (const auto followed = settings.clubFollowsAccount
                                         ? followedClub(host, keys, isKnownClub)
                                         : std::nullopt) {
      f.TROKA_CLUB_ID = *followed;
      // The club is stored only when it differs from the stored key, so reopening the same club
      // writes nothing.
      if (*followed != keys.activeClubId) f.storeActiveClub = followed;
    } else {
      f.TROKA_CLUB_ID = kLanding;
      // Only this final fallback marks the landing source, and the apex application below requires
      // it.
      landingSource = true;
    }
  }

  f.TROKA_FAN_DEEPLINK = isFanDeepLink(host.path, host.query);
  f.TROKA_IS_APEX_APP = !f.TROKA_IS_BUNDLED && landingSource && isAppPath(host.path);

  // On a browser landing, only foreign paths redirect: "/foo" goes to "/", while "/", "/app…",
  // live paths and landing pages stay.
  if (!f.TROKA_IS_BUNDLED && f.TROKA_CLUB_ID == kLanding && !isAppPath(host.path) &&
      host.path != "/" && !isLandingPage(host.path)) {
    f.redirect = "/";
  }

  // On the apex, `?club=` must name a known club; this is stricter than followedClub, and a match
  // is also stored. Otherwise a known stored club is used. With neither, club selection is
  // requested and the id stays the landing marker.
  if (f.TROKA_IS_APEX_APP) {
    auto club = host.query.find("club");
    std::optional<std::string> chosen;
    if (club != host.query.end() && isKnownClub(club->second)) {
      f.storeActiveClub = club->second;
      chosen = club->second;
    } else if (keys.activeClubId && isKnownClub(*keys.activeClubId)) {
      chosen = keys.activeClubId;
    }
    if (chosen) {
      f.TROKA_CLUB_ID = *chosen;
    } else {
      f.TROKA_NEEDS_CLUB_SELECTION = true;
    }
  }
  // This also covers bundled hosts that have no stored club.
  if (f.TROKA_CLUB_ID == kSelectClub) f.TROKA_NEEDS_CLUB_SELECTION = true;
  // The demo flag is read from the final id, so an apex `?club=demo` sets it too.
  f.TROKA_IS_DEMO = f.TROKA_CLUB_ID == "demo" || f.TROKA_CLUB_ID == "demo-review";
  return f;
}

}  // namespace troka
