#include "cloud/message_functions.h"

#include "base/log.h"
#include "cloud/message_rules.h"

namespace troka::cloud {
namespace {

Result<Json> remindAnnouncement(Engine& engine, const MemberLookup& lookup, const Caller& caller,
                                const Json& body) {
  if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
  std::string clubId, teamId, announcementId;
  if (!bodySegment(body, "clubId", clubId) || !bodySegment(body, "teamId", teamId) ||
      !bodySegment(body, "announcementId", announcementId)) {
    return makeError(ErrorCode::kInvalidArgument, "Annonce invalide.");
  }
  if (!caller.admin && !lookup(clubId, caller.uid).teamStaff(teamId))
    return makeError(ErrorCode::kPermissionDenied, "Action réservée au staff (admin/coach).");
  const std::string path =
      "clubs/" + clubId + "/teams/" + teamId + "/app/messages/announcements/" + announcementId;
  auto announcement = engine.get(path);
  if (!announcement) return announcement.error();
  if (!*announcement) return makeError(ErrorCode::kNotFound, "Annonce introuvable.");
  auto users = engine.listCollection("clubs/" + clubId + "/users");
  if (!users) return users.error();
  std::vector<std::pair<std::string, MemberFacts>> members;
  for (const Document& doc : *users) {
    const std::string uid = doc.path.substr(doc.path.rfind('/') + 1);
    members.emplace_back(uid, lookup(clubId, uid));
  }
  const auto missing = unreadRecipients((*announcement)->fields, members, teamId);
  log::info("messages",
            "relance de " + path + " : " + std::to_string(missing.size()) + " compte(s)");
  return Json{{"sent", missing.size()}};
}

}  // namespace

void registerMessageFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup) {
  registry.registerFunction("remindAnnouncement",
                            [&engine, lookup](const Caller& caller, const Json& body) {
                              return remindAnnouncement(engine, lookup, caller, body);
                            });
}

}  // namespace troka::cloud
