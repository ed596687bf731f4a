#pragma once
// The team's announcements as plain values, and every rule about them that does not draw: who
// sees one, whether it is unread or waits for an answer, the folders, whom it addresses and who
// has read it, how a list is grouped, and the documents written when one is published, read,
// answered, commented or archived. Pure: time comes in as milliseconds since the epoch, local
// dates through an offset in minutes.
//
// The wiring writes read marks and archive marks as array unions and removals, answers as one map
// field per account, and comments as array unions of entries that carry their own id: two people
// writing at once, or a device sending again what it wrote offline, never lose or double anything.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "messaging/attachments.h"
#include "messaging/people.h"

namespace troka::messaging {

struct Answer {
  std::string status;  // "yes" | "no"
  std::string label, name;
  std::int64_t at = 0;
};

struct Comment {
  std::string id;
  std::string authorName, authorUid;
  std::string content;
  std::string date;  // "DD/MM HH:MM" as written
  std::int64_t at = 0;
};

struct Announcement {
  std::string id;
  std::string authorName, authorUid;
  std::string type;  // "convocation", "training_plan" or ""
  std::string title, content;
  std::string kind = "info";     // "info" | "urgent" | "action"
  std::string action = "none";   // "none" | "ack" | "yesno"
  std::string audience = "all";  // "all" | "staff" | "custom"
  std::vector<std::string> audiencePlayerIds;
  std::optional<std::int64_t> dueAt, publishAt;
  bool published = false;  // by the service, once the scheduled time came
  bool pinned = false;
  std::vector<Attachment> attachments;
  std::int64_t timestamp = 0;
  std::vector<Comment> replies;
  std::vector<std::string> readBy, archivedBy;
  std::map<std::string, Answer> acks;  // account id → answer
  // A convocation: the players called ("" ids ignored; none means everyone) and its opponent.
  std::vector<std::string> joueurIds;
  std::string opponent;
};

// Reads a stored announcement; missing or mistyped fields take their defaults.
Announcement readAnnouncement(const std::string& id, const Json& data);

// Whether `viewer` sees `a` at `now`: staff see everything; others not a scheduled one before
// its time, a convocation only when it calls everyone or him, nothing addressed to the staff,
// and a "custom" one only when it names him.
bool visibleTo(const Announcement& a, const Viewer& viewer, std::int64_t now);
bool scheduled(const Announcement& a, std::int64_t now);
bool readBy(const Announcement& a, const Viewer& viewer);
bool archivedBy(const Announcement& a, const Viewer& viewer);
// Whether `a` asks `viewer` (a player) for an answer he has not given.
bool awaitsMyAnswer(const Announcement& a, const Viewer& viewer);
bool sentBy(const Announcement& a, const Viewer& viewer);

// A roster player `a` addresses who can read it (he has an account).
struct Recipient {
  int playerId = 0;
  std::string name;
  std::vector<std::string> uids;
};
struct RosterEntry {
  int number = 0;
  std::string name;
};
// The players with an account among those `a` addresses: the convocation's players (all when it
// names none), the chosen ones of a "custom" audience, nobody for "staff", else everyone.
std::vector<Recipient> recipients(const Announcement& a, const std::vector<RosterEntry>& roster,
                                  const AccountMap& accounts);

struct ReadStats {
  int total = 0;
  int read = 0;
  std::vector<std::string> missing;  // names of those who have not read it, roster order
  int percent() const { return total == 0 ? 0 : read * 100 / total; }
};
ReadStats readStats(const Announcement& a, const std::vector<Recipient>& recipients);
// Whether a recipient has not answered (a convocation: no comment under his name; an "ack" or
// "yesno": no entry for any of his accounts).
bool someoneHasNotAnswered(const Announcement& a, const std::vector<Recipient>& recipients);

enum class Folder { kInbox, kUnread, kTodo, kPinned, kSent, kArchived };
// Whether `a` belongs in `folder` for `viewer`; `recipients` serves the staff's "todo".
bool inFolder(const Announcement& a, Folder folder, const Viewer& viewer,
              const std::vector<Recipient>& recipients);
// The unread count the badges show: visible, not archived, not read.
int unreadCount(const std::vector<Announcement>& list, const Viewer& viewer, std::int64_t now);

// The period a list groups `timestamp` under.
enum class Period { kToday, kThisWeek, kLastWeek, kThisMonth, kOlder };
Period periodOf(std::int64_t timestamp, std::int64_t now, int utcOffsetMinutes);

// Whether `a` matches the search `text` (case-insensitive, within title, content, author and
// opponent). An empty search matches everything.
bool matchesSearch(const Announcement& a, const std::string& text);

// The list as shown: newest first, pinned ones ahead unless `pinnedAhead` is false.
std::vector<Announcement> orderedForList(std::vector<Announcement> list, bool pinnedAhead);

// "DD/MM HH:MM", "DD/MM" and "HH:MM" of `millis` on a clock `utcOffsetMinutes` ahead of UTC.
std::string dayMonthTime(std::int64_t millis, int utcOffsetMinutes);
std::string dayMonth(std::int64_t millis, int utcOffsetMinutes);
std::string hourMinute(std::int64_t millis, int utcOffsetMinutes);

// --- what is written ---

// What the composer hands over.
struct Draft {
  std::string title, content;
  std::string kind = "info";
  std::string action = "none";
  std::string audience = "all";
  std::vector<std::string> playerIds;
  std::optional<std::int64_t> dueAt, publishAt;
  bool pinned = false;
  std::vector<Attachment> attachments;
};
// The composer's first problem as {key, French text}, else nullopt: empty content, a text too
// long, a "custom" audience with nobody chosen, an unknown kind or audience.
std::optional<std::pair<std::string, std::string>> draftProblem(const Draft& draft);
// The new document: scheduled when `publishAt` is in the future, else published now.
Json announcementDocument(const Draft& draft, const std::string& authorName,
                          const std::string& authorUid, std::int64_t now);
// A comment as stored in `replies`.
Json commentJson(const Comment& comment);
// An answer as stored under `acks.<account id>`.
Json answerJson(const Answer& answer);

}  // namespace troka::messaging
