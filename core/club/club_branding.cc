/*
 * Turns a club configuration into what the browser shows of it. applyClubLogo gives the logo
 * address, using the default logo when the address is empty. takesClubLogo decides whether a
 * header image is one the club logo replaces. buildWebManifest builds the web manifest JSON from
 * the club's name, colour and id and the active language. The three functions share no state and
 * read only their arguments and kDefaultLogo.
 */
#include "core/club/club_branding.h"

namespace troka {

std::string applyClubLogo(std::string_view address) {
  return address.empty() ? std::string(kDefaultLogo) : std::string(address);
}

bool takesClubLogo(std::string_view src, std::string_view id, bool insideOpponent) {
  // The opponent checks run first, so an opponent image is refused even when it shows the default
  // logo: "home-opp-logo" fails on its id alone.
  if (insideOpponent || id.find("opp") != std::string_view::npos) return false;
  // The test is ends_with rather than equality, so "/assets/logos/default.png" with a leading
  // slash still matches.
  return src.ends_with(kDefaultLogo);
}

Json buildWebManifest(const ClubConfig& config, std::string_view origin, const TROKA_I18N& i18n,
                      const ManifestIcons& icons) {
  const std::string base(origin);
  // The neutral configuration has an empty clubId, which gives the id ".../app?c=troka".
  const std::string identity = config.clubId.empty() ? "troka" : config.clubId;
  const auto icon = [&](const std::string& src, const char* size, const char* purpose) {
    return Json{
        {"src", base + "/" + src}, {"sizes", size}, {"type", "image/png"}, {"purpose", purpose}};
  };
  return {
      {"name", config.name + " — TROKA"},
      {"short_name", config.shortName},
      {"description",
       i18n._tkT("x.ec770e6f",
                 "Tracker de basket pour {name} : stats live, calendrier, scouting, classement "
                 "FFBB.",
                 {{"name", config.name}})},
      {"start_url", base + "/app"},
      {"scope", base + "/"},
      {"display", "standalone"},
      {"display_override", Json::array({"window-controls-overlay", "standalone"})},
      {"orientation", "any"},
      {"background_color", "#000000"},
      {"theme_color", config.primaryColor},
      {"lang", std::string(i18n.locale())},
      {"categories", Json::array({"sports", "productivity"})},
      {"id", base + "/app?c=" + identity},
      {"icons",
       Json::array(
           {icon(icons.icon192, "192x192", "any"), icon(icons.icon192, "192x192", "maskable"),
            icon(icons.icon512, "512x512", "any"), icon(icons.icon512, "512x512", "maskable"),
            icon(icons.icon1024, "1024x1024", "any")})},
  };
}

}  // namespace troka
