/*
 * Applies what the cloud says of a club to the configuration already loaded. The club document
 * supplies the presentation fields and the onboarding flag. The teams list can replace a
 * configured team that no longer exists with the first listed one, and that choice is stored. Only
 * non-empty strings count as field values, and a colour must also pass isClubColor before it
 * reaches the page's style. The remaining functions are predicates: whether a refresh runs,
 * whether a uid is a listed administrator, and whether an administrator goes to the first-run
 * set-up.
 */
#include "core/club/club_refresh.h"

#include <algorithm>

#include "base/log.h"
#include "core/club/club_resolution.h"
#include "core/host_mode.h"

namespace troka {
namespace {

// The text of `field` when present and a non-empty string.
std::optional<std::string> presentText(const Json& document, const char* field) {
  const auto it = document.find(field);
  // A missing field, a non-string and an empty string are all treated as absent, so {"name", ""}
  // keeps the current name.
  if (it == document.end() || !it->is_string() || it->get<std::string>().empty()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::vector<TeamInfo> teamList(const Result<Json>& teams) {
  std::vector<TeamInfo> list;
  // A failed read is logged and gives an empty list. An empty list never triggers the team
  // replacement, so the configured team stays.
  if (!teams.ok()) {
    log::warn("club", "teams collection unreadable: " + teams.error().message);
    return list;
  }
  if (!teams->is_array()) return list;
  for (const Json& team : *teams) {
    if (!team.is_object()) continue;
    const std::optional<std::string> id = presentText(team, "id");
    // Entries without a usable id are skipped. The name falls back to the id and the category to
    // "".
    if (!id) continue;
    list.push_back(
        {*id, presentText(team, "name").value_or(*id), presentText(team, "category").value_or("")});
  }
  return list;
}

}  // namespace

bool isClubColor(std::string_view color) {
  // A length of 4 to 9 covers "#" plus 3, 4, 6 or 8 digits; "#22c55" has 5 digits and fails the
  // next check.
  if (color.size() < 4 || color.size() > 9 || color[0] != '#') return false;
  const std::size_t digits = color.size() - 1;
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
  // Hex digits may be in either case: "#22C55E" passes, while "#22c55g" fails on "g".
  return std::all_of(color.begin() + 1, color.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

bool shouldRefreshClubFromCloud(const std::string& clubId, bool hasCloud) {
  // The landing and select sentinels name no club, so there is no document to read for them.
  return hasCloud && !clubId.empty() && clubId != kLanding && clubId != kSelectClub;
}

ClubRefreshOutcome applyClubPresentation(ClubConfig& config, const Json& fields) {
  ClubRefreshOutcome out;
  // A non-object leaves documentFound false and the configuration untouched.
  if (!fields.is_object()) return out;
  out.documentFound = true;
  if (auto color = presentText(fields, "primaryColor"); color && isClubColor(*color)) {
    // The flag is raised only when the colour differs, so sending the same colour again asks for
    // no theme change.
    out.colorChanged = *color != config.primaryColor;
    config.primaryColor = *color;
  }
  if (auto name = presentText(fields, "name")) {
    config.name = *name;
    // The brand is rebuilt from the new name and never taken from the document.
    config.brandName = "TROKA · " + *name;
  }
  if (auto shortName = presentText(fields, "shortName")) config.shortName = *shortName;
  if (auto coach = presentText(fields, "coachName")) config.coachName = *coach;
  if (auto logo = presentText(fields, "logo")) {
    out.logoChanged = *logo != config.logo;
    config.logo = *logo;
  }
  return out;
}

ClubRefreshOutcome applyClubRefresh(ClubConfig& config, const std::optional<Json>& clubDocument,
                                    const Result<Json>& teams, LocalStore& store) {
  // Returns before the teams are read, so a missing document never changes the team.
  if (!clubDocument || !clubDocument->is_object()) return {};
  const Json& doc = *clubDocument;
  ClubRefreshOutcome out = applyClubPresentation(config, doc);
  const auto onboarding = doc.find("onboardingComplete");
  // Only a JSON true counts. A missing field or the string "true" gives false, and that false
  // overwrites the configuration's value.
  out.onboardingComplete =
      onboarding != doc.end() && onboarding->is_boolean() && onboarding->get<bool>();
  config.onboardingComplete = out.onboardingComplete;

  out.TROKA_TEAMS = teamList(teams);
  // Compares with trokaGetActiveTeamId, so a blank teamId is matched as "seniors".
  const bool configuredExists =
      std::any_of(out.TROKA_TEAMS.begin(), out.TROKA_TEAMS.end(),
                  [&](const TeamInfo& team) { return team.id == trokaGetActiveTeamId(config); });
  // With "u13" configured and teams "u17", "seniors", "u17" becomes active.
  if (!out.TROKA_TEAMS.empty() && !configuredExists) {
    config.teamId = out.TROKA_TEAMS.front().id;
    setCloudKeys(config);
    out.teamChanged = true;
    // A refused write is only logged; the configuration keeps the new team for this page.
    if (!store.set(activeTeamKey(config.clubId), config.teamId)) {
      log::warn("club", "active team not stored: store full");
    }
  }
  return out;
}

bool listedClubAdmin(const Json& clubDocument, const std::string& uid) {
  if (uid.empty() || !clubDocument.is_object()) return false;
  // A non-string adminUid never equals the uid string.
  if (const auto one = clubDocument.find("adminUid"); one != clubDocument.end() && *one == uid) {
    return true;
  }
  const auto list = clubDocument.find("adminUids");
  if (list == clubDocument.end() || !list->is_array()) return false;
  for (const Json& id : *list) {
    // Non-string entries, such as 7, are skipped.
    if (id.is_string() && id == uid) return true;
  }
  return false;
}

bool needsFirstRunRedirect(const FirstRunInput& input) {
  if (!input.isAdmin) return false;
  // Any single reason to stay returns false; only an administrator with unfinished set-up reaches
  // the path test.
  if (input.onboardingComplete || input.sessionOnboardingDone) return false;
  if (input.isDemo || input.invitePending) return false;
  const std::string& path = input.path;
  // Both the ".html" path and the bare path count as the set-up page.
  const bool setupPage = path == kSetupPage || path == "/setup";
  const bool teamPage = path == kTeamsPage || path == "/teams";
  return !setupPage && !teamPage;
}

}  // namespace troka
