#pragma once
// The private conversations between one player and the staff, as plain values, and their rules:
// what counts as unread on each side, the order of the list, who may delete one, which one a
// player or a staff member reopens, and the messages and documents written. Pure.
//
// A message carries its own id and is added with an array union, so the same message sent again
// (a device that comes back online) is stored once, and two people writing at once both keep
// theirs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "messaging/people.h"

namespace troka::messaging {

struct ChatMessage {
  std::string id;
  std::string authorName, authorUid;
  std::string content;
  std::string date;  // "DD/MM HH:MM" as written
  std::int64_t at = 0;
  bool fromCoach = false;
  std::string mediaUrl, mediaType;
  bool edited = false;
  Json stored;  // the entry as stored, which taking it out of the list names
};

struct Conversation {
  std::string id;
  std::string senderUid, targetUid, targetName;
  std::string authorId, authorName;
  bool fromCoach = false;
  std::string subject, content;
  std::int64_t timestamp = 0, lastMessageAt = 0;
  std::vector<ChatMessage> replies;
  bool readByCoach = false;
  int staffSeenCount = 0;
  int readByPlayer = 0;
};

Conversation readConversation(const std::string& id, const Json& data);

// Whether `viewer` may change or take out message `m`: his own, or any for staff, who moderate.
bool mayChange(const ChatMessage& m, const Viewer& viewer);

// Staff: the last message is not the staff's and they have not opened it since (readByCoach
// false, or more messages than they have seen). A player: the last message is the staff's and he
// has seen fewer messages than there are.
bool unreadFor(const Conversation& c, bool staff);
int unreadCount(const std::vector<Conversation>& list, bool staff);
// Whether `uid` takes part as the player: he opened it, or the staff opened it to him.
bool involves(const Conversation& c, const std::string& uid);
// Staff, and the account that opened it, may delete a conversation.
bool mayDelete(const Conversation& c, const Viewer& viewer);
// By last message (else creation) time, newest first; each id once (the first kept).
std::vector<Conversation> ordered(std::vector<Conversation> list);
// The conversation a player reopens: the one he opened; nullopt when none.
std::optional<Conversation> playerConversation(const std::vector<Conversation>& list,
                                               const std::string& uid);
// The conversation staff reopen with the player behind `uids`: one opened by or to one of them.
std::optional<Conversation> conversationWith(const std::vector<Conversation>& list,
                                             const std::vector<std::string>& uids);
// Whether `c` matches the search `text` (subject, author, target, content and every message).
bool matchesSearch(const Conversation& c, const std::string& text);
// The list's preview: the last text (90 characters), else "Vidéo" or "Image" as {key, French}.
std::string previewText(const Conversation& c);

// A message's problem as {key, French}, else nullopt: empty once trimmed, or too long.
std::optional<std::pair<std::string, std::string>> messageProblem(const std::string& text);

// A message as stored in `replies`.
Json messageJson(const ChatMessage& message);
// A new conversation opened by staff to a player (`targetUid` his account) or by a player.
Json staffConversation(const std::string& senderUid, const std::string& targetUid,
                       const std::string& targetName, const std::string& authorName,
                       std::int64_t now);
Json playerConversation(const std::string& senderUid, const std::optional<int>& playerId,
                        const std::string& authorName, std::int64_t now);
// The seen counters `viewer` writes on opening `c`; nullopt when they are already so.
std::optional<Json> seenFields(const Conversation& c, bool staff);

// The first `n` characters of UTF-8 `text`.
std::string firstCharacters(const std::string& text, std::size_t n);

}  // namespace troka::messaging
