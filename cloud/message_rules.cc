#include "cloud/message_rules.h"

#include <algorithm>
#include <set>
#include <vector>

#include "cloud/rules.h"
#include "wire/message_limits.h"
#include "wire/query.h"

namespace troka::cloud {
namespace {

using messaging::characterCount;

const Json kEmpty = Json::object();

const Json& fieldsOf(const Json* fields) { return fields ? *fields : kEmpty; }

const Json* field(const Json& fields, const std::string& name) {
  const auto it = fields.find(name);
  return it == fields.end() ? nullptr : &*it;
}

std::string text(const Json* value) {
  if (!value || !value->contains("stringValue")) return "";
  return (*value)["stringValue"].get<std::string>();
}

bool boolean(const Json* value) {
  return value && value->contains("booleanValue") && (*value)["booleanValue"].get<bool>();
}

std::vector<Json> elements(const Json* value) {
  if (!value || !value->contains("arrayValue")) return {};
  return (*value)["arrayValue"].value("values", Json::array()).get<std::vector<Json>>();
}

Json entryFields(const Json& element) {
  return element.contains("mapValue") ? element["mapValue"].value("fields", Json::object())
                                      : Json::object();
}

bool textWithin(const Json* value, std::size_t limit) {
  return characterCount(text(value)) <= limit;
}

// The elements of `b` that `a` does not hold (counted: two equal elements are two).
std::vector<Json> minus(std::vector<Json> a, const std::vector<Json>& b) {
  std::vector<Json> out;
  std::vector<Json> rest = b;
  for (Json& x : a) {
    const auto it = std::find(rest.begin(), rest.end(), x);
    if (it != rest.end()) {
      rest.erase(it);
    } else {
      out.push_back(std::move(x));
    }
  }
  return out;
}

// The fields whose values differ between the two documents.
std::set<std::string> changedFields(const Json& before, const Json& after) {
  std::set<std::string> out;
  for (const auto& [key, value] : before.items())
    if (!after.contains(key) || after[key] != value) out.insert(key);
  for (const auto& [key, value] : after.items())
    if (!before.contains(key)) out.insert(key);
  return out;
}

// Every entry of `name` that changed between `before` and `after` (added, removed or altered)
// must satisfy `mine`; the added ones must also keep their text within the limit.
template <class Mine>
bool onlyOwnEntries(const Json& before, const Json& after, const std::string& name, Mine mine) {
  const std::vector<Json> b = elements(field(before, name)), a = elements(field(after, name));
  for (const Json& removed : minus(b, a))
    if (!mine(entryFields(removed))) return false;
  for (const Json& added : minus(a, b)) {
    const Json entry = entryFields(added);
    if (!mine(entry) || !textWithin(field(entry, "content"), messaging::kMaxMessageChars))
      return false;
  }
  return true;
}

// Added texts of every message list are bounded, whoever writes.
bool textsBounded(const std::string& collection, const Json& before, const Json& after) {
  if (collection == "announcements") {
    if (!textWithin(field(after, "title"), messaging::kMaxTitleChars)) return false;
    if (!textWithin(field(after, "content"), messaging::kMaxAnnouncementChars)) return false;
  } else if (!textWithin(field(after, "content"), messaging::kMaxMessageChars)) {
    return false;
  }
  return onlyOwnEntries(before, after, "replies", [](const Json&) { return true; });
}

// Only `key` went into or out of the list `name`.
bool onlyOwnKey(const Json& before, const Json& after, const std::string& name,
                const std::string& key) {
  const std::vector<Json> b = elements(field(before, name)), a = elements(field(after, name));
  const Json mine = {{"stringValue", key}};
  for (const std::vector<Json>& diff : {minus(b, a), minus(a, b)}) {
    for (const Json& v : diff)
      if (v != mine) return false;
  }
  return true;
}

bool onlyOwnAnswer(const Json& before, const Json& after, const std::string& uid) {
  const Json* b = field(before, "acks");
  const Json* a = field(after, "acks");
  const Json bm = b && b->contains("mapValue") ? (*b)["mapValue"].value("fields", Json::object())
                                               : Json::object();
  const Json am = a && a->contains("mapValue") ? (*a)["mapValue"].value("fields", Json::object())
                                               : Json::object();
  if (a && !a->contains("mapValue")) return false;
  for (const std::string& key : changedFields(bm, am))
    if (key != uid) return false;
  return true;
}

bool playerUpdatesAnnouncement(const std::string& uid, const Json& before, const Json& after) {
  static const std::set<std::string> kAllowed = {"readBy", "archivedBy", "acks", "replies"};
  for (const std::string& name : changedFields(before, after))
    if (!kAllowed.count(name)) return false;
  const bool convocation = text(field(before, "type")) == "convocation";
  return onlyOwnKey(before, after, "readBy", uid) && onlyOwnKey(before, after, "archivedBy", uid) &&
         onlyOwnAnswer(before, after, uid) &&
         onlyOwnEntries(before, after, "replies", [&](const Json& entry) {
           const Json* author = field(entry, "authorUid");
           if (author && !text(author).empty()) return text(author) == uid;
           return convocation;
         });
}

bool playerWritesConversation(Operation op, const std::string& uid, const Json& before,
                              const Json& after) {
  const auto ownMessage = [&](const Json& entry) {
    return text(field(entry, "authorUid")) == uid && !boolean(field(entry, "fromCoach"));
  };
  if (op == Operation::kCreate) {
    return text(field(after, "senderUid")) == uid && !boolean(field(after, "fromCoach")) &&
           onlyOwnEntries(kEmpty, after, "replies", ownMessage);
  }
  const bool takesPart =
      text(field(before, "senderUid")) == uid || text(field(before, "targetUid")) == uid;
  if (!takesPart) return false;
  if (op == Operation::kDelete) return text(field(before, "senderUid")) == uid;
  static const std::set<std::string> kAllowed = {"replies", "lastMessageAt", "readByPlayer"};
  for (const std::string& name : changedFields(before, after))
    if (!kAllowed.count(name)) return false;
  return onlyOwnEntries(before, after, "replies", ownMessage);
}

std::vector<std::string> idTexts(const Json* value) {
  std::vector<std::string> out;
  for (const Json& v : elements(value)) {
    if (v.contains("stringValue")) out.push_back(v["stringValue"].get<std::string>());
    if (v.contains("integerValue")) out.push_back(v["integerValue"].get<std::string>());
  }
  return out;
}

}  // namespace

std::vector<std::string> unreadRecipients(
    const Json& announcement, const std::vector<std::pair<std::string, MemberFacts>>& members,
    const std::string& teamId) {
  const Json* audienceValue = field(announcement, "audience");
  const Json audience = audienceValue ? entryFields(*audienceValue) : Json::object();
  const bool convocation = text(field(announcement, "type")) == "convocation";
  const std::string kind = text(field(audience, "kind"));
  if (!convocation && kind == "staff") return {};
  std::vector<std::string> chosen;
  if (convocation) {
    const Json* match = field(announcement, "matchInfo");
    chosen =
        idTexts(match ? field(entryFields(*match), "joueurIds") : field(announcement, "joueurIds"));
  } else if (kind == "custom") {
    chosen = idTexts(field(audience, "playerIds"));
    if (chosen.empty()) return {};
  }
  const std::vector<std::string> readers = idTexts(field(announcement, "readBy"));
  std::vector<std::string> out;
  for (const auto& [uid, facts] : members) {
    if (facts.teamRole(teamId) != "player") continue;
    const std::string player = facts.teamPlayerId(teamId);
    if (player.empty()) continue;
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), player) == chosen.end())
      continue;
    if (std::find(readers.begin(), readers.end(), uid) != readers.end()) continue;
    out.push_back(uid);
  }
  return out;
}

bool conversationReadAllowed(const std::string& uid, const Json* stored, const Query* query) {
  if (uid.empty()) return false;
  const Json mine = {{"stringValue", uid}};
  if (stored) {
    return text(field(*stored, "senderUid")) == uid || text(field(*stored, "targetUid")) == uid;
  }
  if (!query || !query->where) return false;
  // The filter itself, or one member of a conjunction, must pin a party to the caller.
  std::vector<const QueryFilter*> filters = {&*query->where};
  if (query->where->kind == QueryFilter::Kind::kAnd) {
    filters.clear();
    for (const QueryFilter& child : query->where->children) filters.push_back(&child);
  }
  for (const QueryFilter* f : filters) {
    if (f->kind != QueryFilter::Kind::kField || f->op != "EQUAL" || f->field.size() != 1) continue;
    if ((f->field[0] == "senderUid" || f->field[0] == "targetUid") && f->value == mine) return true;
  }
  return false;
}

bool messageWriteAllowed(const std::string& collection, Operation op, const std::string& uid,
                         bool staff, const Json* before, const Json* after) {
  if (collection != "announcements" && collection != "requests") return false;
  const Json& b = fieldsOf(before);
  const Json& a = fieldsOf(after);
  if (op != Operation::kDelete && !textsBounded(collection, b, a)) return false;
  if (staff) return true;
  if (collection == "announcements") {
    return op == Operation::kUpdate && playerUpdatesAnnouncement(uid, b, a);
  }
  return playerWritesConversation(op, uid, b, a);
}

}  // namespace troka::cloud
