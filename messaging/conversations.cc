/*
 * Turns stored conversation documents into Conversation values and back, and holds the rules built
 * on them. readConversation reads each field leniently and keeps each raw reply entry in `stored`,
 * so a later removal can name it exactly. unreadFor and seenFields read the same counters: once
 * seenFields' values are written, unreadFor turns false for that side. ordered, playerConversation
 * and conversationWith work on lists already read. messageJson, staffConversation and
 * playerConversation build the JSON the page writes.
 */
#include "messaging/conversations.h"

#include <algorithm>
#include <set>

#include "base/strings.h"
#include "wire/plain_fields.h"
#include "wire/message_limits.h"

namespace troka::messaging {

Conversation readConversation(const std::string& id, const Json& data) {
  Conversation c;
  c.id = id;
  c.senderUid = textField(data, "senderUid");
  c.targetUid = textField(data, "targetUid");
  c.targetName = textField(data, "targetName");
  // authorId is a string in documents staff open and a number in those a player opens, so it goes
  // through idText rather than textField, and only when the key exists.
  if (data.is_object() && data.contains("authorId")) c.authorId = idText(data["authorId"]);
  c.authorName = textField(data, "authorName");
  c.fromCoach = boolField(data, "fromCoach");
  c.subject = textField(data, "subject");
  c.content = textField(data, "content");
  c.timestamp = numberField(data, "timestamp").value_or(0);
  c.lastMessageAt = numberField(data, "lastMessageAt").value_or(0);
  // A missing or non-array replies field gives no messages, and entries that are not objects are
  // skipped.
  if (data.is_object() && data.contains("replies") && data["replies"].is_array()) {
    for (const Json& r : data["replies"]) {
      if (!r.is_object()) continue;
      ChatMessage m;
      m.id = textField(r, "id");
      m.authorName = textField(r, "authorName");
      m.authorUid = textField(r, "authorUid");
      m.content = textField(r, "content");
      m.date = textField(r, "date");
      m.at = numberField(r, "at").value_or(0);
      m.fromCoach = boolField(r, "fromCoach");
      m.mediaUrl = textField(r, "mediaUrl");
      m.mediaType = textField(r, "mediaType");
      m.edited = boolField(r, "edited");
      // The entry is kept exactly as read, so an array removal can match it element for element
      // even when it holds keys this struct does not read.
      m.stored = r;
      c.replies.push_back(std::move(m));
    }
  }
  // Messages appended by array union keep their order of arrival; sort by time so that a
  // message written offline sits where it was written.
  std::stable_sort(c.replies.begin(), c.replies.end(),
                   [](const ChatMessage& a, const ChatMessage& b) { return a.at < b.at; });
  c.readByCoach = boolField(data, "readByCoach");
  // Missing counters read as 0, so an older document counts every message as unseen.
  c.staffSeenCount = static_cast<int>(numberField(data, "staffSeenCount").value_or(0));
  c.readByPlayer = static_cast<int>(numberField(data, "readByPlayer").value_or(0));
  return c;
}

// Example on the staff side: five replies, the last from a player, readByCoach true and
// staffSeenCount 4 gives 5 > 4, so it is unread. Once seenFields writes 5, it is read again. A
// conversation without replies is never unread.
bool unreadFor(const Conversation& c, bool staff) {
  if (c.replies.empty()) return false;
  const bool lastFromStaff = c.replies.back().fromCoach;
  const int count = static_cast<int>(c.replies.size());
  if (staff) return !lastFromStaff && (!c.readByCoach || count > c.staffSeenCount);
  return lastFromStaff && count > c.readByPlayer;
}

int unreadCount(const std::vector<Conversation>& list, bool staff) {
  return static_cast<int>(std::count_if(
      list.begin(), list.end(), [staff](const Conversation& c) { return unreadFor(c, staff); }));
}

bool involves(const Conversation& c, const std::string& uid) {
  return !uid.empty() && (c.senderUid == uid || c.targetUid == uid);
}

bool mayChange(const ChatMessage& m, const Viewer& viewer) {
  return viewer.staff || (!viewer.uid.empty() && m.authorUid == viewer.uid);
}

bool mayDelete(const Conversation& c, const Viewer& viewer) {
  return viewer.staff || (!viewer.uid.empty() && c.senderUid == viewer.uid);
}

// Duplicates are dropped before sorting, so the first copy in the input wins. A conversation whose
// lastMessageAt is 0 sorts by its creation time. Equal times fall back to ascending id, so the
// order does not change between snapshots.
std::vector<Conversation> ordered(std::vector<Conversation> list) {
  std::vector<Conversation> out;
  std::set<std::string> seen;
  for (Conversation& c : list)
    if (seen.insert(c.id).second) out.push_back(std::move(c));
  std::stable_sort(out.begin(), out.end(), [](const Conversation& a, const Conversation& b) {
    const std::int64_t x = a.lastMessageAt ? a.lastMessageAt : a.timestamp;
    const std::int64_t y = b.lastMessageAt ? b.lastMessageAt : b.timestamp;
    if (x != y) return x > y;
    return a.id < b.id;
  });
  return out;
}

// Returns the first match in the list's order; for a list from ordered, that is the one with the
// latest activity.
std::optional<Conversation> playerConversation(const std::vector<Conversation>& list,
                                               const std::string& uid) {
  for (const Conversation& c : list)
    if (!uid.empty() && c.senderUid == uid) return c;
  return std::nullopt;
}

// The outer loop runs over conversations, so the earliest conversation in the list that involves
// any of the uids wins, whichever uid it was.
std::optional<Conversation> conversationWith(const std::vector<Conversation>& list,
                                             const std::vector<std::string>& uids) {
  for (const Conversation& c : list) {
    for (const std::string& uid : uids)
      if (involves(c, uid)) return c;
  }
  return std::nullopt;
}

bool matchesSearch(const Conversation& c, const std::string& text) {
  // The needle and the fields are lowered in ASCII only, so accented capitals match only in the
  // same case. A blank search matches everything.
  const std::string needle = asciiLower(trim(text));
  if (needle.empty()) return true;
  const auto has = [&](const std::string& field) {
    return asciiLower(field).find(needle) != std::string::npos;
  };
  if (has(c.subject) || has(c.authorName) || has(c.targetName) || has(c.content)) return true;
  return std::any_of(c.replies.begin(), c.replies.end(),
                     [&](const ChatMessage& m) { return has(m.content); });
}

// Counts UTF-8 lead bytes, since a byte of the form 10xxxxxx continues a character. For "éa"
// (bytes C3 A9 61) and n = 1, the count reaches 1 at C3 and A9 is skipped. At 61 the count equals
// n, so "é" comes back whole. Text of n characters or fewer is returned unchanged.
std::string firstCharacters(const std::string& text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == n) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

// A message with text previews its text even when it carries media. A gif has a media address and
// type "gif", so it previews as "Image".
std::string previewText(const Conversation& c) {
  if (c.replies.empty()) return firstCharacters(c.content, 90);
  const ChatMessage& last = c.replies.back();
  if (!last.content.empty()) return firstCharacters(last.content, 90);
  if (last.mediaType == "video") return "Vidéo";
  if (!last.mediaUrl.empty()) return "Image";
  return "";
}

std::optional<std::pair<std::string, std::string>> messageProblem(const std::string& text) {
  if (trim(text).empty())
    return std::pair<std::string, std::string>{"x.87446704", "Envoi impossible."};
  if (characterCount(text) > kMaxMessageChars)
    return std::pair<std::string, std::string>{"x.1a3e5703",
                                               "Message trop long : 2 000 caractères au plus."};
  return std::nullopt;
}

// mediaUrl, mediaType and edited are written only when set, so an unedited text message is stored
// with just the seven base keys.
Json messageJson(const ChatMessage& m) {
  Json out = {{"id", m.id},
              {"authorName", m.authorName},
              {"authorUid", m.authorUid},
              {"content", m.content},
              {"at", m.at},
              {"date", m.date},
              {"fromCoach", m.fromCoach}};
  if (!m.mediaUrl.empty()) {
    out["mediaUrl"] = m.mediaUrl;
    out["mediaType"] = m.mediaType;
  }
  if (m.edited) out["edited"] = true;
  return out;
}

Json staffConversation(const std::string& senderUid, const std::string& targetUid,
                       const std::string& targetName, const std::string& authorName,
                       std::int64_t now) {
  // readByCoach starts true, so a conversation the staff open is not waiting on them.
  return {{"senderUid", senderUid},
          {"targetUid", targetUid},
          {"targetName", targetName},
          {"authorId", "__coach__"},
          {"authorName", authorName},
          {"fromCoach", true},
          {"subject", "Message du staff"},
          {"content", ""},
          {"timestamp", now},
          {"lastMessageAt", now},
          {"replies", Json::array()},
          {"readByCoach", true},
          {"staffSeenCount", 0},
          {"readByPlayer", 0}};
}

Json playerConversation(const std::string& senderUid, const std::optional<int>& playerId,
                        const std::string& authorName, std::int64_t now) {
  return {{"senderUid", senderUid},
          {"authorId", playerId.value_or(0)},
          {"authorName", authorName},
          {"fromCoach", false},
          {"subject", "Message au staff"},
          {"content", ""},
          {"timestamp", now},
          {"lastMessageAt", now},
          {"replies", Json::array()},
          {"readByCoach", false},
          {"staffSeenCount", 0},
          {"readByPlayer", 0}};
}

// Returns nullopt when nothing would change. The page calls this on every snapshot of the open
// thread, so without it each write would bring a snapshot and then another write. Staff write
// readByCoach and staffSeenCount together; a player writes only readByPlayer.
std::optional<Json> seenFields(const Conversation& c, bool staff) {
  const int count = static_cast<int>(c.replies.size());
  if (staff) {
    if (c.readByCoach && c.staffSeenCount == count) return std::nullopt;
    return Json{{"readByCoach", true}, {"staffSeenCount", count}};
  }
  if (c.readByPlayer == count) return std::nullopt;
  return Json{{"readByPlayer", count}};
}

}  // namespace troka::messaging
