/*
 * Builds every cloud path the core uses from the club id and team id held in FSP, by plain string
 * concatenation with no escaping or checking of the ids. Most team documents sit directly under
 * teamRoot(), while messages, push subscriptions, milestone events and history matches form
 * subcollections one level deeper, under a named document of that root. Opponents and archives
 * hang off the team path beside app, and users and the club document hang off the club path.
 * kFspTriggers spells out the same shapes as placeholder patterns.
 */
#pragma once
// Every path the core reads or writes in the cloud, as pure functions of the club id, the team
// id and, where needed, a document id. The team's documents live in the collection
// clubs/{clubId}/teams/{teamId}/app.

#include <array>
#include <string>

namespace troka {

// The path patterns on which the server functions react (FSP.triggers).
struct FspTriggers {
  const char* announcement;
  const char* chat;
  const char* request;
  const char* milestoneEvent;
};
// Each pattern matches, segment for segment, the path built by announcementDoc, chatDoc,
// requestDoc and milestoneEventDoc once its placeholders are filled, so changing one side means
// changing the other.
inline constexpr FspTriggers kFspTriggers = {
    "clubs/{clubId}/teams/{teamId}/app/messages/announcements/{docId}",
    "clubs/{clubId}/teams/{teamId}/app/messages/chat/{docId}",
    "clubs/{clubId}/teams/{teamId}/app/messages/requests/{docId}",
    "clubs/{clubId}/teams/{teamId}/app/milestone_triggers/events/{eventId}"};

// A plain value type: every method rebuilds its string on each call from the current clubId and
// teamId, so changing either field changes every later path. An empty id leaves an empty segment;
// for example, clubId "" gives "clubs//teams/...".
struct FSP {
  std::string clubId;
  std::string teamId;

  // With clubId "c1" and teamId "t1" this gives "clubs/c1/teams/t1/app", and rosterDoc() then
  // gives "clubs/c1/teams/t1/app/roster".
  std::string teamRoot() const { return "clubs/" + clubId + "/teams/" + teamId + "/app"; }
  std::string teamDoc(const std::string& name) const { return teamRoot() + "/" + name; }

  std::string rosterDoc() const { return teamDoc("roster"); }
  std::string calendarDoc() const { return teamDoc("calendar"); }
  std::string standingsDoc() const { return teamDoc("standings"); }
  std::string liveMatchDoc() const { return teamDoc("live_match"); }
  std::string historyDoc() const { return teamDoc("history"); }
  std::string appSettingsDoc() const { return teamDoc("app_settings"); }
  std::string playbookDoc() const { return teamDoc("playbook"); }
  std::string trainingsDoc() const { return teamDoc("trainings"); }
  std::string videoPlaylistsDoc() const { return teamDoc("video_playlists"); }
  // The three message kinds are subcollections of the one document app/messages; with the ids
  // above, announcementDoc("a9") is "clubs/c1/teams/t1/app/messages/announcements/a9".
  std::string announcementsCol() const { return teamDoc("messages") + "/announcements"; }
  std::string announcementDoc(const std::string& id) const { return announcementsCol() + "/" + id; }
  std::string chatCol() const { return teamDoc("messages") + "/chat"; }
  std::string chatDoc(const std::string& id) const { return chatCol() + "/" + id; }
  std::string requestsCol() const { return teamDoc("messages") + "/requests"; }
  std::string requestDoc(const std::string& id) const { return requestsCol() + "/" + id; }
  std::string pushSubsCol() const { return teamDoc("push_subscriptions") + "/subs"; }
  std::string pushSubDoc(const std::string& id) const { return pushSubsCol() + "/" + id; }
  std::string milestoneEventsCol() const { return teamDoc("milestone_triggers") + "/events"; }
  std::string milestoneEventDoc(const std::string& id) const {
    return milestoneEventsCol() + "/" + id;
  }
  std::string milestonesSentDoc() const { return teamDoc("milestones_sent"); }
  std::string matchRemindersSentDoc() const { return teamDoc("match_reminders_sent"); }
  // Match records nest under the history document, so historyDoc() names a document and
  // historyMatchesCol() names its subcollection.
  std::string historyMatchesCol() const { return historyDoc() + "/matches"; }
  std::string historyMatchDoc(const std::string& id) const { return historyMatchesCol() + "/" + id; }
  // Opponents sit under the team path beside app, not inside teamRoot(); opponentDoc("o1") is
  // "clubs/c1/teams/t1/opponents/o1".
  std::string opponentDoc(const std::string& id) const {
    return "clubs/" + clubId + "/teams/" + teamId + "/opponents/" + id;
  }
  std::string opponentPlayerDoc(const std::string& opponentId, const std::string& playerId) const {
    return opponentDoc(opponentId) + "/players/" + playerId;
  }
  std::string archivesCol() const { return "clubs/" + clubId + "/teams/" + teamId + "/archives"; }
  std::string archiveDoc(const std::string& seasonId) const { return archivesCol() + "/" + seasonId; }
  // Club-level paths depend on clubId only, so teamId may be empty when they are built.
  std::string usersCol() const { return "clubs/" + clubId + "/users"; }
  std::string clubDoc() const { return "clubs/" + clubId; }

  // The notification types, in their fixed order.
  static constexpr const FspTriggers& triggers = kFspTriggers;
  // The count 14 must equal the number of strings: fewer strings would leave trailing null
  // pointers, and more would not compile.
  static constexpr std::array<const char*, 14> NOTIF_TYPES = {
      "announcement", "convocation", "convocation_response", "chat", "match_reminder",
      "training_reminder", "stats_published", "mvp", "lineup", "playbook", "missing_convoc",
      "insufficient_roster", "milestone", "videoClip"};

};

}  // namespace troka
