/*
 * Pure edits of a roster held as a JSON array of player records. Form text is trimmed and parsed,
 * a record is found by its jersey number through identity::numberOf, and the add, edit or delete
 * is then applied in place. Each mutating function runs all of its checks before it writes
 * anything, so any outcome other than kOk leaves the roster as it was. sanitizeRoster works on the
 * reading side: it reduces whatever array was received to records that have a readable number and
 * text-only text fields.
 */
#include "roster/roster_records.h"

#include <algorithm>

#include "base/strings.h"
#include "roster/identity/identity.h"

namespace troka::roster {
namespace {

// A non-object entry gives nullopt, which never equals a searched number, so findPlayer and
// deletePlayer skip it.
std::optional<int> numberOfEntry(const Json& p) {
  return p.is_object() ? identity::numberOf(p.value("id", Json())) : std::nullopt;
}

// An empty value removes the key rather than storing "", so a blank first name leaves the record
// with no firstName at all.
void setOrErase(Json& record, const char* field, const std::string& value) {
  if (value.empty()) record.erase(field);
  else record[field] = value;
}

}  // namespace

std::string textOf(const Json& record, const char* field) {
  if (!record.is_object()) return "";
  auto it = record.find(field);
  if (it == record.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  // A number is written out with dump, so an id of 7 reads as "7". Booleans, null, arrays and
  // objects all read as "".
  if (it->is_number()) return it->dump();
  return "";
}

std::optional<int> parseNumber(const std::string& text) {
  const std::string t = trim(text);
  // The six-character cap is checked after trimming, so " 12 " is judged as "12". Whether the text
  // is a whole number is left to identity::numberOf.
  if (t.empty() || t.size() > 6) return std::nullopt;
  return identity::numberOf(Json(t));
}

std::string fullName(const std::string& firstName, const std::string& lastName) {
  const std::string first = trim(firstName), last = trim(lastName);
  // When one side is empty the other is returned alone, with no stray space. When both are empty
  // the result is "".
  if (first.empty()) return last;
  if (last.empty()) return first;
  return first + " " + last;
}

Json* findPlayer(Json& roster, int id) {
  if (!roster.is_array()) return nullptr;
  for (Json& p : roster)
    if (numberOfEntry(p) == id) return &p;
  return nullptr;
}

const Json* findPlayer(const Json& roster, int id) {
  // The const overload reuses the mutable search, which only reads the entries and hands back a
  // pointer.
  return findPlayer(const_cast<Json&>(roster), id);
}

Outcome addPlayer(Json& roster, const AddForm& form, const std::string& uid) {
  const auto number = parseNumber(form.number);
  const std::string first = trim(form.firstName), last = trim(form.lastName);
  // Only adding limits the number to 99; editing accepts any whole number. "100" parses but is
  // refused here. A last name is required even when a first name is given.
  if (!number || *number > 99 || last.empty()) return Outcome::kInvalid;
  // A roster that is not an array is replaced by an empty one, so the duplicate check and the
  // push_back work on any input.
  if (!roster.is_array()) roster = Json::array();
  if (findPlayer(roster, *number)) return Outcome::kNumberTaken;
  // The record is built from the trimmed parts, so " Martin " with no first name gives name
  // "Martin" and lastName "Martin".
  Json player = {{"id", *number}, {"name", fullName(first, last)}, {"lastName", last}, {"uid", uid}};
  if (!first.empty()) player["firstName"] = first;
  roster.push_back(std::move(player));
  return Outcome::kOk;
}

NameParts nameParts(const Json& player) {
  NameParts parts{trim(textOf(player, "firstName")), trim(textOf(player, "lastName"))};
  // Stored split fields win as soon as either one is non-empty. The legacy name is read only when
  // both are blank.
  if (!parts.firstName.empty() || !parts.lastName.empty()) return parts;
  const std::string name = trim(textOf(player, "name"));
  const std::size_t space = name.find(' ');
  if (space == std::string::npos) return {"", name};
  // The split happens at the first space only: "Jean Paul Dupont" gives "Jean" as the first name
  // and "Paul Dupont" as the last name.
  return {name.substr(0, space), trim(name.substr(space + 1))};
}

EditResult editPlayer(Json& roster, int id, const EditForm& form) {
  EditResult result;
  // oldNumber is set before any check, so the caller has it on every outcome. newNumber stays 0 on
  // kNotFound and on a number that fails to parse.
  result.oldNumber = id;
  Json* player = findPlayer(roster, id);
  if (!player) {
    result.outcome = Outcome::kNotFound;
    return result;
  }
  const auto number = parseNumber(form.number);
  const std::string first = trim(form.firstName), last = trim(form.lastName);
  const std::string name = fullName(first, last);
  // Either a first or a last name is enough here, unlike addPlayer, which requires the last name.
  if (!number || name.empty()) {
    result.outcome = Outcome::kInvalid;
    return result;
  }
  result.newNumber = *number;
  // Keeping one's own number is not a conflict. Only a different number that is already held is
  // refused.
  if (*number != id && findPlayer(roster, *number)) {
    result.outcome = Outcome::kNumberTaken;
    return result;
  }
  Json& p = *player;
  // Position, age, height and weight are always written, even when empty. Name parts and the
  // licence are erased when empty. uid and any other fields are left as they were.
  p["id"] = *number;
  p["name"] = name;
  setOrErase(p, "firstName", first);
  setOrErase(p, "lastName", last);
  p["position"] = form.position;
  p["age"] = trim(form.age);
  p["height"] = trim(form.height);
  p["weight"] = trim(form.weight);
  setOrErase(p, "licenseNumber", trim(form.licenseNumber));
  return result;
}

bool deletePlayer(Json& roster, int id) {
  if (!roster.is_array()) return false;
  const auto before = roster.size();
  for (auto it = roster.begin(); it != roster.end();) {
    // Every entry carrying that number is removed, not only the first one.
    if (numberOfEntry(*it) == id) it = roster.erase(it);
    else ++it;
  }
  return roster.size() != before;
}

std::size_t sanitizeRoster(Json& players) {
  if (!players.is_array()) {
    // A non-array value counts as one dropped value and leaves an empty roster.
    players = Json::array();
    return 1;
  }
  static const char* const kTextFields[] = {"name", "firstName", "lastName", "uid",
                                            "position", "photo", "licenseNumber"};
  std::size_t dropped = 0;
  Json kept = Json::array();
  for (Json& p : players) {
    // An entry that is not an object or has no readable id is dropped whole and counts as one.
    if (!p.is_object() || !identity::numberOf(p.value("id", Json()))) {
      ++dropped;
      continue;
    }
    for (const char* field : kTextFields) {
      const auto it = p.find(field);
      // Only text fields of the wrong type are erased, each counting once, so a single record can
      // add several to the count while it is kept.
      if (it != p.end() && !it->is_string()) {
        p.erase(it);
        ++dropped;
      }
    }
    kept.push_back(std::move(p));
  }
  // The input is replaced by the kept records only after the loop, since the loop moves entries
  // out of the array.
  players = std::move(kept);
  return dropped;
}

}  // namespace troka::roster
