/*
 * Rules for team announcements. Stored JSON is read into Announcement values, and predicates then
 * decide visibility, read, archived and awaiting-answer states and folder membership for a viewer.
 * Recipients are computed from the roster and linked accounts, and read statistics and missing
 * answers are measured over those recipients. List helpers group by local calendar period, order,
 * search and format dates using a UTC offset in minutes. The composer's draft is validated and
 * turned into the stored document, along with the comment and answer entries. Audience and
 * scheduling decisions are delegated to the wire-level audience functions.
 */
#include "messaging/announcements.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/strings.h"
#include "wire/announcement_audience.h"
#include "wire/plain_fields.h"
#include "wire/message_limits.h"

namespace troka::messaging {
namespace {

// One day and one week in milliseconds.
constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kWeekMs = 604'800'000;

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A viewer without a player id gets an empty key.
std::string myPlayerKey(const Viewer& viewer) {
  return viewer.playerId ? std::to_string(*viewer.playerId) : std::string();
}

struct LocalTime {
  int day, month, year, hour, minute;
};

// The offset is applied first, then the value is floored to whole days, so instants before the
// epoch fall on the previous day. For example, 90,000,000 ms at offset 60 gives local 93,600,000
// ms: 2 January 1970, 02:00.
LocalTime localTime(std::int64_t millis, int utcOffsetMinutes) {
  using namespace std::chrono;
  const std::int64_t local = millis + std::int64_t{utcOffsetMinutes} * 60'000;
  const sys_days days = floor<std::chrono::days>(sys_time<milliseconds>(milliseconds(local)));
  const year_month_day ymd{days};
  const std::int64_t inDay = local - days.time_since_epoch().count() * kDayMs;
  return {static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(ymd.year()),
          static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60)};
}

// This is floor division done by hand, because integer division truncates toward zero for negative
// local values. A local value of -1 gives day -1, not 0. The offset is subtracted again so the
// midnight comes back as a UTC instant.
std::int64_t localMidnight(std::int64_t millis, int utcOffsetMinutes) {
  const std::int64_t offset = std::int64_t{utcOffsetMinutes} * 60'000;
  const std::int64_t local = millis + offset;
  const std::int64_t day = (local >= 0 ? local : local - kDayMs + 1) / kDayMs;
  return day * kDayMs - offset;
}

// True when any of the recipient's account ids has an acks entry.
bool hasAnswered(const Announcement& a, const std::vector<std::string>& uids) {
  return std::any_of(uids.begin(), uids.end(),
                     [&](const std::string& u) { return a.acks.count(u) > 0; });
}

// Matches by account id or by name. An empty argument disables that test, so callers can match on
// one key only.
bool commentedBy(const Announcement& a, const std::string& uid, const std::string& name) {
  return std::any_of(a.replies.begin(), a.replies.end(), [&](const Comment& c) {
    return (!uid.empty() && c.authorUid == uid) || (!name.empty() && c.authorName == name);
  });
}

}  // namespace

// Missing or mistyped fields keep the struct defaults, and a missing timestamp becomes 0.
Announcement readAnnouncement(const std::string& id, const Json& data) {
  Announcement a;
  a.id = id;
  a.authorName = textField(data, "authorName");
  a.authorUid = textField(data, "authorUid");
  a.type = textField(data, "type");
  a.title = textField(data, "title");
  a.content = textField(data, "content");
  // An empty or missing kind or action keeps the defaults "info" and "none".
  if (const std::string kind = textField(data, "kind"); !kind.empty()) a.kind = kind;
  if (const std::string action = textField(data, "action"); !action.empty()) a.action = action;
  // The audience, the player lists and the scheduling fields all come from the shared wire reader.
  AnnouncementAudience audience = readAnnouncementAudience(data);
  a.audience = std::move(audience.audience);
  a.audiencePlayerIds = std::move(audience.audiencePlayerIds);
  a.joueurIds = std::move(audience.joueurIds);
  a.publishAt = audience.publishAt;
  a.published = audience.published;
  a.dueAt = numberField(data, "dueAt");
  a.pinned = boolField(data, "pinned");
  a.attachments = readAttachments(data);
  a.timestamp = numberField(data, "timestamp").value_or(0);
  // Reply entries that are not objects are skipped. A missing "at" becomes 0.
  if (data.is_object() && data.contains("replies") && data["replies"].is_array()) {
    for (const Json& r : data["replies"]) {
      if (!r.is_object()) continue;
      a.replies.push_back({textField(r, "id"), textField(r, "authorName"),
                           textField(r, "authorUid"), textField(r, "content"), textField(r, "date"),
                           numberField(r, "at").value_or(0)});
    }
  }
  a.readBy = idList(data, "readBy");
  a.archivedBy = idList(data, "archivedBy");
  // Answers are keyed by account id. Non-object values are skipped.
  if (data.is_object() && data.contains("acks") && data["acks"].is_object()) {
    for (const auto& [uid, ack] : data["acks"].items()) {
      if (!ack.is_object()) continue;
      a.acks[uid] = {textField(ack, "status"), textField(ack, "label"), textField(ack, "name"),
                     numberField(ack, "at").value_or(0)};
    }
  }
  // Only the opponent is taken from the match info.
  if (data.is_object() && data.contains("matchInfo") && data["matchInfo"].is_object()) {
    const Json& match = data["matchInfo"];
    a.opponent = textField(match, "opponent");
  }
  return a;
}

namespace {

// Rebuilds the wire audience record so scheduling and visibility follow the shared rules.
AnnouncementAudience audienceOf(const Announcement& a) {
  return {a.type, a.audience, a.audiencePlayerIds, a.joueurIds, a.publishAt, a.published};
}

}  // namespace

bool scheduled(const Announcement& a, std::int64_t now) {
  return scheduledAfter(audienceOf(a), now);
}

bool visibleTo(const Announcement& a, const Viewer& viewer, std::int64_t now) {
  // Staff skip the audience check entirely.
  return viewer.staff || playerSeesAnnouncement(audienceOf(a), myPlayerKey(viewer), now);
}

bool readBy(const Announcement& a, const Viewer& viewer) {
  return contains(a.readBy, readerKey(viewer));
}

bool archivedBy(const Announcement& a, const Viewer& viewer) {
  return contains(a.archivedBy, readerKey(viewer));
}

// A convocation is answered by commenting, matched by account id or by name. For other types, an
// answer is awaited only when the action is not "none" and the viewer's account has no acks entry.
bool awaitsMyAnswer(const Announcement& a, const Viewer& viewer) {
  if (a.type == "convocation") return !commentedBy(a, viewer.uid, viewer.name);
  // Without an account there is nowhere to keep an answer: nothing is asked.
  if (a.action == "none" || viewer.uid.empty()) return false;
  return a.acks.count(viewer.uid) == 0;
}

bool sentBy(const Announcement& a, const Viewer& viewer) {
  // When an author id is stored it alone decides. Otherwise the name decides, and an empty viewer
  // name never matches.
  if (!a.authorUid.empty()) return a.authorUid == viewer.uid;
  return !viewer.name.empty() && a.authorName == viewer.name;
}

std::vector<Recipient> recipients(const Announcement& a, const std::vector<RosterEntry>& roster,
                                  const AccountMap& accounts) {
  std::vector<Recipient> out;
  // A non-convocation addressed to the staff has no player recipients.
  if (a.type != "convocation" && a.audience == "staff") return out;
  for (const RosterEntry& p : roster) {
    const auto linked = accounts.find(p.number);
    // Roster players with no linked account, or an empty account list, cannot read it and are
    // skipped.
    if (linked == accounts.end() || linked->second.empty()) continue;
    const std::string id = std::to_string(p.number);
    // Player ids are compared as the decimal text of the roster number. A convocation with an
    // empty joueurIds list calls every linked player.
    if (a.type == "convocation") {
      if (!a.joueurIds.empty() && !contains(a.joueurIds, id)) continue;
    } else if (a.audience == "custom" && !contains(a.audiencePlayerIds, id)) {
      continue;
    }
    out.push_back({p.number, p.name, linked->second});
  }
  return out;
}

// A recipient counts as read when any one of his accounts appears in readBy. Missing names keep
// recipient order.
ReadStats readStats(const Announcement& a, const std::vector<Recipient>& recipients) {
  ReadStats stats;
  stats.total = static_cast<int>(recipients.size());
  for (const Recipient& r : recipients) {
    const bool read = std::any_of(r.uids.begin(), r.uids.end(),
                                  [&](const std::string& u) { return contains(a.readBy, u); });
    if (read) {
      ++stats.read;
    } else {
      stats.missing.push_back(r.name);
    }
  }
  return stats;
}

bool someoneHasNotAnswered(const Announcement& a, const std::vector<Recipient>& recipients) {
  // A convocation recipient has answered if any of his accounts commented, or a comment carries
  // his name.
  if (a.type == "convocation") {
    return std::any_of(recipients.begin(), recipients.end(), [&](const Recipient& r) {
      return std::none_of(r.uids.begin(), r.uids.end(),
                          [&](const std::string& u) { return commentedBy(a, u, ""); }) &&
             !commentedBy(a, "", r.name);
    });
  }
  // Only "ack" and "yesno" announcements ask for answers.
  if (a.action != "ack" && a.action != "yesno") return false;
  return std::any_of(recipients.begin(), recipients.end(),
                     [&](const Recipient& r) { return !hasAnswered(a, r.uids); });
}

bool inFolder(const Announcement& a, Folder folder, const Viewer& viewer,
              const std::vector<Recipient>& recipients) {
  // Being archived removes an announcement from every folder except Archived. Sent ignores the
  // archive mark.
  const bool archived = archivedBy(a, viewer);
  switch (folder) {
    case Folder::kInbox:
      return !archived;
    case Folder::kUnread:
      return !archived && !readBy(a, viewer);
    case Folder::kTodo:
      if (archived) return false;
      return viewer.staff ? someoneHasNotAnswered(a, recipients) : awaitsMyAnswer(a, viewer);
    case Folder::kPinned:
      return !archived && a.pinned;
    case Folder::kSent:
      return viewer.staff && sentBy(a, viewer);
    case Folder::kArchived:
      return archived;
  }
  // Reached only by a value outside the listed enumerators.
  return false;
}

// Counts only announcements the viewer may see.
int unreadCount(const std::vector<Announcement>& list, const Viewer& viewer, std::int64_t now) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const Announcement& a) {
    return visibleTo(a, viewer, now) && !archivedBy(a, viewer) && !readBy(a, viewer);
  }));
}

// Periods are measured back from the local midnight of `now`. Today runs from that midnight
// onward, and a future timestamp also counts as today. This week covers the seven days before it,
// last week the seven days before that. Then comes the same calendar month, else Older. For
// example, yesterday at 23:00 is before midnight but within a week, so it falls in This week.
Period periodOf(std::int64_t timestamp, std::int64_t now, int utcOffsetMinutes) {
  const std::int64_t midnight = localMidnight(now, utcOffsetMinutes);
  if (timestamp >= midnight) return Period::kToday;
  if (timestamp >= midnight - kWeekMs) return Period::kThisWeek;
  if (timestamp >= midnight - 2 * kWeekMs) return Period::kLastWeek;
  const LocalTime t = localTime(timestamp, utcOffsetMinutes), n = localTime(now, utcOffsetMinutes);
  if (t.month == n.month && t.year == n.year) return Period::kThisMonth;
  return Period::kOlder;
}

bool matchesSearch(const Announcement& a, const std::string& text) {
  // The search text is trimmed and lowercased. The fields are lowercased only for ASCII letters.
  const std::string needle = asciiLower(trim(text));
  if (needle.empty()) return true;
  for (const std::string* field : {&a.title, &a.content, &a.authorName, &a.opponent}) {
    if (asciiLower(*field).find(needle) != std::string::npos) return true;
  }
  return false;
}

std::vector<Announcement> orderedForList(std::vector<Announcement> list, bool pinnedAhead) {
  // Ties on pin state and timestamp fall back to the larger id, compared as text. The order is
  // then fully determined, and stable_sort keeps equal entries in place.
  std::stable_sort(list.begin(), list.end(),
                   [pinnedAhead](const Announcement& x, const Announcement& y) {
                     if (pinnedAhead && x.pinned != y.pinned) return x.pinned;
                     if (x.timestamp != y.timestamp) return x.timestamp > y.timestamp;
                     return x.id > y.id;
                   });
  return list;
}

std::string dayMonthTime(std::int64_t millis, int utcOffsetMinutes) {
  const LocalTime t = localTime(millis, utcOffsetMinutes);
  // 24 bytes comfortably hold the eleven characters plus the terminator.
  char out[24];
  std::snprintf(out, sizeof out, "%02d/%02d %02d:%02d", t.day, t.month, t.hour, t.minute);
  return out;
}

std::string dayMonth(std::int64_t millis, int utcOffsetMinutes) {
  // Relies on the fixed "DD/MM HH:MM" layout: the first five characters are the date, and the time
  // starts after the space at index 5.
  return dayMonthTime(millis, utcOffsetMinutes).substr(0, 5);
}

std::string hourMinute(std::int64_t millis, int utcOffsetMinutes) {
  return dayMonthTime(millis, utcOffsetMinutes).substr(6);
}

std::optional<std::pair<std::string, std::string>> draftProblem(const Draft& draft) {
  // Checks run in order and the first failure wins. Content must be non-blank after trimming,
  // while the title may be empty.
  if (trim(draft.content).empty())
    return std::pair<std::string, std::string>{"x.a89c1911", "Le contenu de l'annonce est vide."};
  // Lengths are counted in characters, not bytes.
  if (characterCount(draft.content) > kMaxAnnouncementChars)
    return std::pair<std::string, std::string>{"x.52f56995",
                                               "Annonce trop longue : 10 000 caractères au plus."};
  if (characterCount(draft.title) > kMaxTitleChars)
    return std::pair<std::string, std::string>{"x.d6433e52",
                                               "Titre trop long : 200 caractères au plus."};
  // Kind and action must form one of the three accepted pairs. For example, "urgent" with "yesno"
  // is rejected.
  const bool kindKnown = (draft.kind == "info" && draft.action == "none") ||
                         (draft.kind == "urgent" && draft.action == "ack") ||
                         (draft.kind == "action" && draft.action == "yesno");
  const bool audienceKnown =
      draft.audience == "all" || draft.audience == "staff" || draft.audience == "custom";
  if (!kindKnown || !audienceKnown)
    return std::pair<std::string, std::string>{"x.b561cbdb", "Erreur lors de la publication."};
  if (draft.audience == "custom" && draft.playerIds.empty())
    return std::pair<std::string, std::string>{"x.c0fff3ee", "Choisis au moins un destinataire."};
  return std::nullopt;
}

Json announcementDocument(const Draft& draft, const std::string& authorName,
                          const std::string& authorUid, std::int64_t now) {
  // Only a strictly future publishAt schedules the announcement. A publishAt equal to now
  // publishes at once, leaving publishAt null and timestamp now. A scheduled one takes publishAt
  // as its timestamp and published false.
  const bool later = draft.publishAt && *draft.publishAt > now;
  Json audience = {{"kind", draft.audience}, {"playerIds", Json::array()}};
  // Chosen player ids are stored only for a custom audience.
  if (draft.audience == "custom") audience["playerIds"] = draft.playerIds;
  // An empty author id is written as null. The title is stored trimmed and the content as given.
  return {{"authorName", authorName},
          {"authorUid", authorUid.empty() ? Json() : Json(authorUid)},
          {"title", trim(draft.title)},
          {"content", draft.content},
          {"kind", draft.kind},
          {"action", draft.action},
          {"audience", std::move(audience)},
          {"dueAt", draft.dueAt ? Json(*draft.dueAt) : Json()},
          {"publishAt", later ? Json(*draft.publishAt) : Json()},
          {"published", !later},
          {"pinned", draft.pinned},
          {"attachments", [&] {
             Json list = Json::array();
             for (const Attachment& a : draft.attachments) list.push_back(attachmentJson(a));
             return list;
           }()},
          {"timestamp", later ? *draft.publishAt : now},
          {"replies", Json::array()},
          {"readBy", Json::array()},
          {"acks", Json::object()},
          {"archivedBy", Json::array()}};
}

// Same field names that readAnnouncement reads back from replies.
Json commentJson(const Comment& comment) {
  return {{"id", comment.id},
          {"authorName", comment.authorName},
          {"authorUid", comment.authorUid},
          {"content", comment.content},
          {"date", comment.date},
          {"at", comment.at}};
}

// Same field names that readAnnouncement reads back from acks.
Json answerJson(const Answer& answer) {
  return {
      {"status", answer.status}, {"label", answer.label}, {"name", answer.name}, {"at", answer.at}};
}

}  // namespace troka::messaging
