/*
 * Turns the text of a team sheet into player entries. Each line is cut into segments, and the
 * label before a segment's first colon is normalised by labelKey and looked up by fieldOf. The
 * value is then stored in the entry being built. parseTrombinoscopeText keeps that entry across
 * lines and passes it to finish when a second last name appears and once more at the end of the
 * text. finish adds the name field, or drops an entry that has neither name.
 */
#include "cloud/trombinoscope_parse.h"

#include <cctype>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/strings.h"

namespace troka::cloud {
namespace {

// Lower case ASCII, French accented letters folded to their base letter, "°" and "º" kept as
// "o", punctuation other than letters and digits turned into single spaces.
std::string labelKey(std::string_view label) {
  static const struct {
    const char* utf8;
    char base;
  } kFolds[] = {{"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"É", 'e'}, {"È", 'e'},
                {"à", 'a'}, {"â", 'a'}, {"À", 'a'}, {"î", 'i'}, {"ï", 'i'}, {"ô", 'o'},
                {"û", 'u'}, {"ù", 'u'}, {"ç", 'c'}, {"°", 'o'}, {"º", 'o'}};
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < label.size();) {
    char c = 0;
    for (const auto& fold : kFolds) {
      const std::string_view f(fold.utf8);
      if (label.substr(i, f.size()) == f) {
        c = fold.base;
        i += f.size();
        break;
      }
    }
    // A byte that starts no fold is taken alone; a non-ASCII byte outside the table fails isalnum
    // below and becomes a separator.
    if (!c) c = label[i++];
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      // A space is written only between two words, so punctuation at either end leaves none:
      // "Né(e) le " gives "ne e le".
      if (space && !out.empty()) out += ' ';
      space = false;
      out += static_cast<char>(std::tolower(u));
    } else {
      space = true;
    }
  }
  return out;
}

// Exact match on the normalised key, so "N°" arrives as "no" and "Numéro" as "numero"; an unknown
// key gives nullptr and the caller skips the segment.
const char* fieldOf(const std::string& key) {
  static const struct {
    const char* label;
    const char* field;
  } kLabels[] = {
      {"nom", "lastName"},
      {"prenom", "firstName"},
      {"no", "number"},
      {"n", "number"},
      {"numero", "number"},
      {"maillot", "number"},
      {"licence", "license"},
      {"no de licence", "license"},
      {"no licence", "license"},
      {"n de licence", "license"},
      {"numero de licence", "license"},
      {"ne e le", "birthdate"},
      {"nee le", "birthdate"},
      {"ne le", "birthdate"},
      {"date de naissance", "birthdate"},
      {"date de licence", "licenseDate"},
      {"date de qualification", "licenseDate"},
      {"sexe", "gender"},
      {"genre", "gender"},
      {"nationalite", "nationality"},
      {"type de licence", "licenseType"},
      {"type", "licenseType"},
      {"categorie", "category"},
      {"assurance", "assurance"},
  };
  for (const auto& l : kLabels)
    if (key == l.label) return l.field;
  return nullptr;
}

// Splits one printed line into its "label : value" segments.
std::vector<std::string> segments(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    const std::string t = trim(current);
    if (!t.empty()) out.push_back(t);
    current.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // With three spaces, the first two flush and the third joins the next segment, where trim
    // removes it.
    if (c == '\t' || c == '|' || (c == ' ' && i + 1 < line.size() && line[i + 1] == ' ')) {
      flush();
      continue;
    }
    // " · " is four bytes (space, two-byte dot, space); i += 3 plus the loop's ++i skips them all.
    if (line.compare(i, 4, " \xC2\xB7 ") == 0) {  // " · "
      flush();
      i += 3;
      continue;
    }
    current += c;
  }
  flush();
  return out;
}

void finish(Json& entry, Json& out) {
  if (entry.empty()) return;
  const std::string first = entry.value("firstName", "");
  const std::string last = entry.value("lastName", "");
  // An entry with fields but no name is discarded together with those fields.
  if (first.empty() && last.empty()) {
    entry = Json::object();
    return;
  }
  entry["name"] = first.empty() ? last : last.empty() ? first : first + " " + last;
  out.push_back(std::move(entry));
  entry = Json::object();
}

}  // namespace

Json parseTrombinoscopeText(const std::string& text) {
  Json out = Json::array();
  Json entry = Json::object();
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    for (const std::string& segment : segments(line)) {
      // Only the first colon splits, so a value may itself hold colons.
      const auto colon = segment.find(':');
      if (colon == std::string::npos) continue;
      const char* field = fieldOf(labelKey(segment.substr(0, colon)));
      if (!field) continue;
      const std::string value = trim(segment.substr(colon + 1));
      // A second Nom closes the previous player before the new last name is stored; apart from the
      // end of the text, this is the only place a block ends.
      if (std::string_view(field) == "lastName" && entry.contains("lastName")) finish(entry, out);
      // An empty value is not stored, so "Prénom : " leaves firstName absent.
      if (!value.empty()) entry[field] = value;
    }
  }
  finish(entry, out);
  return out;
}

}  // namespace troka::cloud
