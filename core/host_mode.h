#pragma once
// Which host runs this core and which club the address asks for, decided once at boot from what
// the page reports about itself. Pure: no store or clock access; the caller passes the stored
// keys it needs.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace troka {

// What the page tells the core about where it is loaded.
struct HostInfo {
  std::string protocol;  // "http:", "https:", "troka:"
  std::string hostname;  // "localhost", "demo.troka.app"
  std::string port;      // "" for the scheme's own
  std::string path;      // "/", "/live/abc"
  std::map<std::string, std::string> query;
  std::vector<std::string> languages;  // preferred languages, most preferred first
  bool desktopBridge = false;  // the desktop shell's command bridge is present
  bool nativePlatform = false;  // a phone shell reports a native platform

  // The address of this page without its query: the base of the links people are sent.
  std::string pageAddress() const { return protocol + "//" + hostname + (port.empty() ? "" : ":" + port) + path; }
};

// Host names and schemes that are settings of the build.
struct HostSettings {
  std::vector<std::string> devHosts = {"localhost", "127.0.0.1", "::1", "[::1]", "0.0.0.0"};
  std::string productDomain = "troka.app";        // demo.<productDomain> is the public demonstration
  std::string desktopScheme = "troka";            // the desktop shell serves its files under troka://
  std::string desktopHost = "troka.localhost";
  std::vector<std::string> nativeSchemes = {"troka-app"};
  std::string defaultDevClub = "zolt";
  // Our own web host (`troka serve`, `troka web`): on a host name without a rule of its own the
  // club follows the account — the club this browser opened last, else the one `?club=` names,
  // else the account's clubs once signed in — instead of the public site's landing.
  bool clubFollowsAccount = false;
};

inline constexpr const char* kSelectClub = "__select_club__";
inline constexpr const char* kLanding = "__landing__";

struct HostFlags {
  bool TROKA_IS_NATIVE = false;
  bool TROKA_IS_DESKTOP = false;
  bool TROKA_IS_BUNDLED = false;
  std::string TROKA_CLUB_ID;
  bool TROKA_IS_DEMO = false;
  bool TROKA_FAN_DEEPLINK = false;
  bool TROKA_IS_APEX_APP = false;
  bool TROKA_NEEDS_CLUB_SELECTION = false;
  // Browser only: the page must go to this address instead of booting ("/").
  std::optional<std::string> redirect;
  // A `club` query parameter on the apex application that names a known club: to be stored as
  // "troka_active_clubId" by the caller.
  std::optional<std::string> storeActiveClub;
};

// The stored keys host detection reads.
struct BootKeys {
  std::optional<std::string> activeClubId;  // "troka_active_clubId"
  std::optional<std::string> devClub;       // "troka_dev_club"
};

// Decides the host flags and the club id source for this start. `isKnownClub` answers whether a
// club id has a configuration (built-in or activated before).
HostFlags detectHost(const HostInfo& host, const BootKeys& keys, const HostSettings& settings,
                     const std::function<bool(const std::string&)>& isKnownClub);

// Whether `id` can name a club: 1 to 64 letters, digits, "-" and "_".
inline bool isClubId(const std::string& id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// Whether `path` is an application path ("/app", "/app/…", "/app.html…" or a live path).
bool isAppPath(const std::string& path);
// Whether `path` with `query` opens a fan deep link ("/live", "/live/…", fan=1, live=1).
bool isFanDeepLink(const std::string& path, const std::map<std::string, std::string>& query);

}  // namespace troka
