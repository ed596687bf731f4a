#pragma once
// Who may write the team's messages (clubs/{c}/teams/{t}/app/messages/{announcements|requests}/
// {id}), for the team's staff and players; reading stays with the team's rules. Pure.
//
//   - announcements are created and deleted by staff only; a player's update may only add or
//     take out his own key in readBy and archivedBy, set or remove his own entry of acks, and add,
//     change or remove his own comments (entries of replies whose authorUid is his; on a
//     convocation, entries without authorUid as well, which is how a convocation's answer is
//     written). Everyone else's entries stay as they are;
//   - a conversation (requests) is opened by a player only as himself (senderUid his, not
//     fromCoach); he updates only one he takes part in (opened by him or to him), and there only
//     his own messages (authorUid his, not fromCoach), lastMessageAt and readByPlayer; he deletes
//     only one he opened;
//   - a player reads only the conversations he takes part in; staff read them all;
//   - staff moderate: they write and delete any announcement or conversation of their team;
//   - for everyone, every text a write adds or changes is bounded (wire/message_limits.h).

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace troka::cloud {

enum class Operation;
struct Query;

// Whether a player may read conversations: one stored conversation (`stored`, wire fields; null
// when it does not exist or was not read) opened by him or to him, or a listing whose `query`
// keeps to those (an equality filter of senderUid or targetUid on his account).
bool conversationReadAllowed(const std::string& uid, const Json* stored, const Query* query);

struct MemberFacts;

// The accounts an announcement (wire fields) addresses in `teamId` that have not opened it: the
// team's players linked to a roster player, kept to the convocation's players (all when it names
// none) or to a "custom" audience's players; none for a staff-only one. `members`: (uid, facts).
std::vector<std::string> unreadRecipients(
    const Json& announcement, const std::vector<std::pair<std::string, MemberFacts>>& members,
    const std::string& teamId);

// Whether the write is allowed. `collection` is "announcements" or "requests"; `before` and
// `after` the stored and resulting fields (wire form; null when absent).
bool messageWriteAllowed(const std::string& collection, Operation op, const std::string& uid,
                         bool staff, const Json* before, const Json* after);

}  // namespace troka::cloud
