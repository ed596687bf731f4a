/*
 * Reads an announcement's audience fields from its stored JSON, then decides from those plain
 * fields alone whether a player sees it.
 */
#include "wire/announcement_audience.h"

#include <algorithm>

#include "wire/plain_fields.h"

namespace troka {
namespace {

// An empty id matches nothing, so a player without an id is not named even by a list holding an
// empty entry.
bool names(const std::vector<std::string>& list, const std::string& id) {
  return !id.empty() && std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

AnnouncementAudience readAnnouncementAudience(const Json& data) {
  AnnouncementAudience a;
  a.type = textField(data, "type");
  if (data.is_object() && data.contains("audience") && data["audience"].is_object()) {
    const Json& audience = data["audience"];
    if (const std::string kind = textField(audience, "kind"); !kind.empty()) a.audience = kind;
    a.audiencePlayerIds = idList(audience, "playerIds");
  }
  a.publishAt = numberField(data, "publishAt");
  a.published = boolField(data, "published");
  if (data.is_object() && data.contains("matchInfo") && data["matchInfo"].is_object())
    a.joueurIds = idList(data["matchInfo"], "joueurIds");
  // The ids under matchInfo win; the top-level joueurIds is read only when matchInfo gave none.
  if (a.joueurIds.empty()) a.joueurIds = idList(data, "joueurIds");
  return a;
}

bool scheduledAfter(const AnnouncementAudience& a, std::int64_t now) {
  return a.publishAt && *a.publishAt > now && !a.published;
}

bool playerSeesAnnouncement(const AnnouncementAudience& a, const std::string& playerId,
                            std::int64_t now) {
  if (scheduledAfter(a, now)) return false;
  // A convocation ignores audience: with joueurIds ["p1"], p1 sees it and p2 does not.
  if (a.type == "convocation") return a.joueurIds.empty() || names(a.joueurIds, playerId);
  if (a.audience == "staff") return false;
  if (a.audience == "custom") return names(a.audiencePlayerIds, playerId);
  return true;
}

}  // namespace troka
