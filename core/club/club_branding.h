#pragma once
// How the active club shows outside its data: the club logo in the pages' headers and the
// installable-application description (web manifest) the browser host serves for the club.
// Pure: views escape and check the addresses they put into markup.

#include <string>
#include <string_view>

#include "base/json.h"
#include "core/club_config.h"
#include "core/i18n/i18n.h"

namespace troka {

// The logo address to show for the club: `address`, or kDefaultLogo when it is empty.
std::string applyClubLogo(std::string_view address);

// Whether an image takes the club logo when it is applied: it shows the default club logo
// (`src` ends with kDefaultLogo), is not inside an opponent element and its id does not contain
// "opp". The live panel, the game center and the head-to-head header take it regardless.
bool takesClubLogo(std::string_view src, std::string_view id, bool insideOpponent);

// The icon files of the installable application, relative to the origin.
struct ManifestIcons {
  std::string icon192 = "assets/icons/icon-192.png";
  std::string icon512 = "assets/icons/icon-512.png";
  std::string icon1024 = "assets/icons/icon-1024.png";
};

// The web manifest of `config`'s club served at `origin` ("https://club.example", no trailing
// "/"): name "<name> — TROKA", short name, description in the active language, start /app,
// standalone (window-controls overlay preferred), theme colour = the club colour, identity
// /app?c=<clubId> ("troka" when no club), icons 192 and 512 (any and maskable) and 1024.
Json buildWebManifest(const ClubConfig& config, std::string_view origin, const TROKA_I18N& i18n,
                      const ManifestIcons& icons = {});

}  // namespace troka
