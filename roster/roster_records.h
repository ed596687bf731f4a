#pragma once
// The player records of the team's roster (`baseRoster`): adding, editing and deleting one,
// with the checks the dialogs answer with. A player is keyed by his jersey number (`id`)
// everywhere in the team's data; `uid` is his stable identity. Pure: the caller saves, redraws
// and translates the outcome.

#include <optional>
#include <string>

#include "base/json.h"

namespace troka::roster {

enum class Outcome {
  kOk,
  kInvalid,      // add: number outside 0–99 or no last name; edit: no name or no number
  kNumberTaken,  // add: the number exists; edit: another player holds it
  kNotFound,     // no player with that number
};

struct AddForm {
  std::string number, firstName, lastName;
};

// Appends {id, name, lastName, uid} (and firstName when given). The number must be a whole
// number from 0 to 99 and the last name given; a number already in the roster is refused. The
// roster is unchanged unless kOk.
Outcome addPlayer(Json& roster, const AddForm& form, const std::string& uid);

struct NameParts {
  std::string firstName, lastName;
};
// The dialog's name fields for a record: its firstName/lastName, else the legacy `name` split
// (one word: last name only; several: the first word, then the rest).
NameParts nameParts(const Json& player);

struct EditForm {
  std::string number, firstName, lastName, position, age, height, weight, licenseNumber;
};

struct EditResult {
  Outcome outcome = Outcome::kOk;
  int oldNumber = 0;
  int newNumber = 0;
  bool renumbered() const { return outcome == Outcome::kOk && oldNumber != newNumber; }
};

// Stores the edited fields on the player numbered `id`: number, name, firstName/lastName
// (removed when empty), the normalised `position` (given normalised by the caller), age,
// height, weight and licenseNumber (removed when empty). Any whole number is accepted; one
// held by another player is refused. The roster is unchanged unless kOk. References to the old
// number elsewhere are the caller's (renumber.h).
EditResult editPlayer(Json& roster, int id, const EditForm& form);

// Removes the player numbered `id`; answers whether there was one. References elsewhere stay.
bool deletePlayer(Json& roster, int id);

// The roster entry numbered `id`, or nullptr.
Json* findPlayer(Json& roster, int id);
const Json* findPlayer(const Json& roster, int id);

// "<first> <last>" trimmed, one space between.
std::string fullName(const std::string& firstName, const std::string& lastName);

// A stored field as text: a string as it is, a number written out, anything else "".
std::string textOf(const Json& record, const char* field);

// A roster as another client may have written it, made safe to read: entries that are not records
// or have no jersey number are dropped, and the text fields (name, firstName, lastName, uid,
// position, photo, licenseNumber) that do not hold text are left out. Answers how many values
// were dropped.
std::size_t sanitizeRoster(Json& players);

// A whole number typed in a field ("07", " 12 "); nullopt for anything else.
std::optional<int> parseNumber(const std::string& text);

}  // namespace troka::roster
