#pragma once
// Checks for the fields of the club administration functions: every value taken from a request
// is bounded and validated here before it reaches a document. Errors are kInvalidArgument with a
// French message naming the field. Pure functions.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

// Whether `body` carries `key` with a value other than null.
bool hasField(const Json& body, const char* key);

// The text at `key`, trimmed: "" when absent or null. kInvalidArgument ("<label> invalide.") for a
// value that is not text, not valid UTF-8 or holds a control character, and ("<label> trop long
// (<max> caractères au plus).") past `maxChars` characters.
Result<std::string> boundedText(const Json& body, const char* key, std::size_t maxChars,
                                const std::string& label);

// A whole number at `key`, given as a number or as its digits, within [min, max]; nullopt when
// absent, null or "". kInvalidArgument with `error` otherwise.
Result<std::optional<int>> boundedNumber(const Json& body, const char* key, int min, int max,
                                         const std::string& error);

// A roster player id (the jersey number, kept as text: "0" to "99", or a legacy id of up to 16
// letters and digits), given as text or as a whole number; "" when absent or null.
Result<std::string> playerIdField(const Json& body, const char* key);

// Club and team ids as the service creates them: 1 to 64 letters, digits, "-" and "_".
bool validId(const std::string& id);

// A calendar date "YYYY-MM-DD" that exists, between 1900 and 2100; "" when absent or empty.
// Midnight UTC of a calendar day in seconds since the epoch, or nullopt for a day that does not
// exist (31/02, month 13).
std::optional<std::int64_t> utcMidnight(int year, int month, int day);

Result<std::string> dateField(const Json& body, const char* key, const std::string& label);

// `text` in lower case without the accents of French letters ("Vétérans" → "veterans"); other
// non-ASCII characters are kept.
std::string foldAccents(const std::string& text);

// The canonical position ("Meneur (1)" … "Pivot (5)") a typed value names: the canonical value
// or its word with any accents and case, the set-up page's words ("Ailier fort"), or a short code
// ("pg", "mj", "1"…). "" for an empty value, nullopt for anything else.
std::optional<std::string> canonicalPosition(const std::string& value);

// Characters (code points) in valid UTF-8 `text`.
std::size_t utf8Length(const std::string& text);

}  // namespace troka::cloud
