/*
 * Validates and normalises the fields of club administration requests. Each helper takes a JSON
 * body and a key and treats an absent or null field as empty rather than as an error. Errors are
 * built through refused(), which makes kInvalidArgument with the message it is given. Text is
 * bounded in bytes before it is trimmed and then in code points after. Dates are checked against
 * the real calendar through a round trip of timegm and gmtime_r. Positions are matched after
 * accents are folded, brackets are removed and spaces are collapsed.
 */
#include "cloud/field_checks.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

#include "base/strings.h"
#include "cloud/player_card.h"

namespace troka::cloud {
namespace {

Error refused(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

// Flags bytes below 0x20 and DEL, which includes tab and newline. UTF-8 continuation bytes are all
// 0x80 or above, so multi-byte letters pass.
bool hasControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// The canonical positions and the words and codes that name each.
const struct {
  // Every entry lists exactly four names, matched against the folded and collapsed word: a full
  // word, two short codes and the digit.
  const char* canonical;
  const char* names[4];
} kPositions[] = {
    {"Meneur (1)", {"meneur", "mj", "pg", "1"}},
    {"Arrière (2)", {"arriere", "ar", "sg", "2"}},
    {"Ailier (3)", {"ailier", "ai", "sf", "3"}},
    {"Ailier Fort (4)", {"ailier fort", "af", "pf", "4"}},
    {"Pivot (5)", {"pivot", "pv", "c", "5"}},
};

}  // namespace

bool hasField(const Json& body, const char* key) {
  if (!body.is_object()) return false;
  auto it = body.find(key);
  // A key that is present but holds null counts as absent, so callers treat null the same as
  // omitted.
  return it != body.end() && !it->is_null();
}

std::size_t utf8Length(const std::string& text) {
  // Counts every byte that is not a continuation byte (10xxxxxx): "é" is two bytes, of which one
  // is a leading byte, so it counts as one.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

Result<std::string> boundedText(const Json& body, const char* key, std::size_t maxChars,
                                const std::string& label) {
  if (!hasField(body, key)) return std::string();
  const Json& value = body[key];
  if (!value.is_string()) return refused(label + " invalide.");
  // Checked before trimming: a huge value is refused without being copied around.
  const std::string& raw = value.get_ref<const std::string&>();
  // A code point takes at most 4 bytes, plus 64 bytes of slack for whitespace that trimming will
  // remove: a limit of 10 characters allows up to 104 raw bytes.
  if (raw.size() > maxChars * 4 + 64) {
    return refused(label + " trop long (" + std::to_string(maxChars) + " caractères au plus).");
  }
  std::string text = trim(raw);
  // Control characters are checked after trim, so only those left inside the text, or not removed
  // by trim, are refused.
  if (!isValidUtf8(text) || hasControl(text)) return refused(label + " invalide.");
  // The character limit is checked again in code points, because the byte bound above is loose: 30
  // "é" take 60 bytes but count as 30 characters.
  if (utf8Length(text) > maxChars) {
    return refused(label + " trop long (" + std::to_string(maxChars) + " caractères au plus).");
  }
  return text;
}

Result<std::optional<int>> boundedNumber(const Json& body, const char* key, int min, int max,
                                         const std::string& error) {
  if (!hasField(body, key)) return std::optional<int>();
  const Json& value = body[key];
  long long n = 0;
  if (value.is_number_integer()) {
    n = value.get<long long>();
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    // Accepts a float only when it is whole: 3.0 becomes 3, and 3.5 is refused.
    if (d != static_cast<double>(static_cast<long long>(d))) return refused(error);
    n = static_cast<long long>(d);
  } else if (value.is_string()) {
    const std::string text = trim(value.get<std::string>());
    if (text.empty()) return std::optional<int>();
    // At most six ASCII digits, so stoll cannot overflow, and a sign or a decimal point is
    // refused: "-1" fails here, not at the range check.
    if (text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      return refused(error);
    n = std::stoll(text);
  } else {
    return refused(error);
  }
  // The range check runs on the long long, before narrowing to int, so a large JSON integer cannot
  // wrap into the range.
  if (n < min || n > max) return refused(error);
  return std::optional<int>(static_cast<int>(n));
}

Result<std::string> playerIdField(const Json& body, const char* key) {
  if (!hasField(body, key)) return std::string();
  const Json& value = body[key];
  std::string id;
  if (value.is_number_integer()) {
    // A jersey number sent as the number 7 becomes the text "7", the same as when sent as "7".
    id = std::to_string(value.get<long long>());
  } else if (value.is_string()) {
    id = trim(value.get<std::string>());
  } else {
    return refused("Numéro de joueur invalide.");
  }
  // An empty or whitespace-only id counts as absent and skips the id check.
  if (id.empty()) return std::string();
  if (!validCardPlayerId(id)) return refused("Numéro de joueur invalide.");
  return id;
}

bool validId(const std::string& id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

std::optional<std::int64_t> utcMidnight(int year, int month, int day) {
  // The coarse bounds leave day 31 in every month; the round trip below catches days that do not
  // exist.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // timegm rolls an out-of-range day into the next month: 2024-02-31 becomes 2024-03-02, since
  // 2024 has a 29-day February.
  const std::time_t seconds = timegm(&tm);
  std::tm back{};
  gmtime_r(&seconds, &back);
  // Converting back and comparing day and month tells a real date from a rolled-over one: for
  // 2024-02-31 the month comes back as 2 (March), not 1.
  if (back.tm_mday != day || back.tm_mon != month - 1) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

Result<std::string> dateField(const Json& body, const char* key, const std::string& label) {
  // A limit of 10 characters fits exactly YYYY-MM-DD, so longer text fails here with the "trop
  // long" message.
  auto text = boundedText(body, key, 10, label);
  if (!text || text->empty()) return text;
  int year = 0, month = 0, day = 0, consumed = 0;
  // %n records how many bytes were read, so requiring 10 refuses text that has trailing characters
  // after a valid prefix.
  if (text->size() != 10 ||
      std::sscanf(text->c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 ||
      consumed != 10 || year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 ||
      day > 31) {
    return refused(label + " invalide (AAAA-MM-JJ).");
  }
  if (!utcMidnight(year, month, day)) return refused(label + " invalide (AAAA-MM-JJ).");  // 31/02
  // The trimmed text is returned as it was given, not rebuilt from the parsed numbers.
  return text;
}

std::string foldAccents(const std::string& text) {
  // Two-byte UTF-8 forms of the accented letters French names use, upper and lower case.
  static const std::pair<const char*, char> kFolds[] = {
      {"à", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"À", 'a'}, {"Â", 'a'}, {"Ä", 'a'}, {"ç", 'c'},
      {"Ç", 'c'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"É", 'e'}, {"È", 'e'},
      {"Ê", 'e'}, {"Ë", 'e'}, {"î", 'i'}, {"ï", 'i'}, {"Î", 'i'}, {"Ï", 'i'}, {"ô", 'o'},
      {"ö", 'o'}, {"Ô", 'o'}, {"Ö", 'o'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"Ù", 'u'},
      {"Û", 'u'}, {"Ü", 'u'}, {"ÿ", 'y'}, {"ñ", 'n'}, {"Ñ", 'n'}};
  std::string out;
  out.reserve(text.size());
  // At each position, tries the two-byte accented forms first. If none matches, one byte is copied
  // as is, so other multi-byte characters pass through unchanged.
  for (std::size_t i = 0; i < text.size();) {
    bool folded = false;
    // A two-byte match needs at least two bytes left, which keeps compare from reading past a lone
    // last byte.
    if (i + 1 < text.size()) {
      for (const auto& [from, to] : kFolds) {
        if (text.compare(i, 2, from) == 0) {
          out.push_back(to);
          i += 2;
          folded = true;
          break;
        }
      }
    }
    if (!folded) out.push_back(text[i++]);
  }
  // Lowering runs after folding because the fold table already maps capital accented letters to
  // lower case: "Vétérans" folds to "Veterans" and then lowers to "veterans".
  return asciiLower(out);
}

std::optional<std::string> canonicalPosition(const std::string& value) {
  std::string word = foldAccents(value);
  // Drops the first bracketed part, such as "(1)", and everything after an unmatched "(". For
  // example, "Meneur (1)" becomes "meneur ".
  if (const std::size_t open = word.find('('); open != std::string::npos)
    word.erase(open, word.find(')', open) == std::string::npos ? std::string::npos
                                                               : word.find(')', open) - open + 1);
  std::string collapsed;
  // Collapses runs of whitespace into single spaces and drops leading ones: "ailier   fort "
  // becomes "ailier fort " before the trailing space is removed.
  for (char c : word) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed.push_back(' ');
    } else {
      collapsed.push_back(c);
    }
  }
  if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  // Text that is empty or holds only a bracket or whitespace gives "", not nullopt, so a cleared
  // position is accepted.
  if (collapsed.empty()) return std::string();
  for (const auto& position : kPositions) {
    for (const char* name : position.names)
      if (collapsed == name) return std::string(position.canonical);
  }
  return std::nullopt;
}

}  // namespace troka::cloud
