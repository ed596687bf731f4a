/*
 * Resolves typed opponent names to canonical entries and picks their logos, after folding text
 * with the upper-case and accent helpers. normalizeTeamName tries exact name or federation-name
 * equality before whole-word alias matches. getTeamLogo tries team entries, then the federation
 * logo map, then the directory callback, and last the normalised name. initTeamsDropdowns builds
 * the selector options sorted by ICU collation.
 */
#include "core/club/opponents.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "core/club/club_text.h"

namespace troka {
namespace {

// Callers pass upper-cased text, so lower-case letters never need checking.
bool isWordByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether `word` occurs in `text` bounded on both sides by an end or a non-word byte. Bytes of
// accented letters count as boundaries, as the upper-case ASCII rule makes them.
bool containsWholeWord(std::string_view text, std::string_view word) {
  // An empty alias would match at every position, so it never counts.
  if (word.empty()) return false;
  // Searching again from one past each hit finds every occurrence: in "NCBX NCB" the hit at 0
  // fails on "X" and the hit at 5 succeeds.
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !isWordByte(text[at - 1])) && (end == text.size() || !isWordByte(text[end]))) {
      return true;
    }
  }
  return false;
}

std::string collapseSpaces(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : trim(text)) {
    const bool isSpace = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    // Runs of spaces, tabs or line breaks become one space, and trim has already removed them at
    // the ends, so "BC   MARSANNE" becomes "BC MARSANNE".
    if (isSpace && space) continue;
    out += isSpace ? ' ' : c;
    space = isSpace;
  }
  return out;
}

std::string logoFromMap(const Json& map, const std::string& name) {
  const auto it = map.find(name);
  return it != map.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::string normalizeTeamName(const std::vector<OpponentEntry>& teams, std::string_view name,
                              std::string_view emptyName) {
  // Both matching and the fallback result use the trimmed upper-cased input, so "  north city
  // basket  " equals "NORTH CITY BASKET".
  const std::string input = club::upperText(trim(name));
  if (input.empty()) return std::string(emptyName);
  for (const OpponentEntry& entry : teams) {
    // The kOtherOpponentId entry is skipped in both passes, so "autre..." falls through to its
    // upper-cased text.
    if (entry.id == kOtherOpponentId) continue;
    if (club::upperText(entry.name) == input ||
        (!entry.ffbbName.empty() && club::upperText(entry.ffbbName) == input)) {
      return entry.name;
    }
  }
  // A separate second pass keeps every exact match ahead of aliases, so an earlier entry's alias
  // cannot beat a later entry's exact name.
  for (const OpponentEntry& entry : teams) {
    if (entry.id == kOtherOpponentId) continue;
    for (const std::string& alias : entry.aliases) {
      // Aliases are upper-cased too: in "NCB - MATCH RETOUR" the alias "NCB" is bounded by the
      // start and a space.
      if (containsWholeWord(input, club::upperText(alias))) return entry.name;
    }
  }
  return input;
}

std::string ffbbLogoMatchKey(std::string_view name) {
  std::string text = club::withoutAccents(club::upperText(trim(name)));
  // A trailing "- 2" numbers one of several teams of a club; they share its logo.
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9') --end;
  if (end < text.size()) {
    std::size_t dash = end;
    while (dash > 0 && text[dash - 1] == ' ') --dash;
    // Without a dash before them the digits stay, so "BASKET 2000" keeps its number.
    if (dash > 0 && text[dash - 1] == '-') text.resize(dash - 1);
  }
  std::string key;
  for (char c : text) {
    if (isWordByte(c)) key += c;
  }
  return key;
}

std::string getTeamLogo(const TeamLogoSources& sources, std::string_view name) {
  // The static empty list lets a null sources.teams behave as having no entries.
  static const std::vector<OpponentEntry> kNoTeams;
  const std::vector<OpponentEntry>& teams = sources.teams ? *sources.teams : kNoTeams;
  const std::string upper = club::upperText(trim(name));
  // The default picture is no logo: it must not hide the federation's or the directory's.
  const auto hasLogo = [](const OpponentEntry& entry) {
    return !entry.logo.empty() && entry.logo != kDefaultLogo;
  };
  for (const OpponentEntry& entry : teams) {
    // A case-insensitive exact name match comes first; entries holding only the default picture
    // are passed over.
    if (hasLogo(entry) && club::upperText(entry.name) == upper) return entry.logo;
  }
  // The map is consulted only when it is a JSON object and the name is not blank.
  if (sources.ffbbLogos && sources.ffbbLogos->is_object() && !upper.empty()) {
    const Json& map = *sources.ffbbLogos;
    if (std::string logo = logoFromMap(map, collapseSpaces(upper)); !logo.empty()) return logo;
    const std::string key = ffbbLogoMatchKey(name);
    if (!key.empty()) {
      // Scans every map entry and folds each name on every call; an entry matches when its key
      // equals the input's, so "Etoile de Roche" finds "ÉTOILE DE ROCHE - 2".
      for (const auto& [mapName, logo] : map.items()) {
        if (logo.is_string() && !logo.get<std::string>().empty() &&
            ffbbLogoMatchKey(mapName) == key) {
          return logo.get<std::string>();
        }
      }
    }
  }
  if (sources.clubsDbLogo && !upper.empty()) {
    // The directory lookup receives the name as typed, not upper-cased.
    if (std::string logo = sources.clubsDbLogo(name); !logo.empty()) return logo;
  }
  // Last, aliases resolve the name: "ncb - retour" normalises to "NORTH CITY BASKET", whose entry
  // has a logo.
  const std::string canonical = normalizeTeamName(teams, name);
  for (const OpponentEntry& entry : teams) {
    if (hasLogo(entry) && entry.name == canonical) return entry.logo;
  }
  return kDefaultLogo;
}

std::vector<SelectOption> initTeamsDropdowns(const TROKA_I18N& i18n,
                                             const std::vector<OpponentEntry>& teams,
                                             std::string_view pendingOpponent) {
  std::vector<SelectOption> options;
  options.push_back({"", i18n._tkT("h.848bf310", "-- CHOISIR L'ADVERSAIRE --")});

  std::vector<std::string> names;
  for (const OpponentEntry& entry : teams) {
    if (entry.id != kOtherOpponentId) names.push_back(entry.name);
  }
  const std::string pending = trim(pendingOpponent);
  // A pending name already listed, or equal to "Autre", is not added, so no option appears twice.
  if (!pending.empty() && pending != "Autre" &&
      std::find(names.begin(), names.end(), pending) == names.end()) {
    options.push_back({pending, pending});
  }

  UErrorCode status = U_ZERO_ERROR;
  // A collator for the interface language sorts accented names beside their base letters: "ÉTOILE"
  // lands between "ASTRE" and "ZÉNITH" instead of after "Z" as byte order would put it.
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(
      icu::Locale::forLanguageTag(std::string(i18n.locale()), status), status));
  if (U_SUCCESS(status) && collator) {
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      UErrorCode compareStatus = U_ZERO_ERROR;
      // Only UCOL_LESS puts a before b; a failed comparison status is not inspected.
      return collator->compareUTF8(a, b, compareStatus) == UCOL_LESS;
    });
  } else {
    // If ICU cannot build the collator, names fall back to byte order.
    std::stable_sort(names.begin(), names.end());
  }
  for (std::string& name : names) options.push_back({name, name});

  // The "Autre" value is fixed while only its label is translated.
  options.push_back({"Autre", i18n._tkT("x.0668341d", "Autre...")});
  return options;
}

std::string defaultOpponentText(const TROKA_I18N& i18n) {
  return i18n._tkT("x.faab968a", "Adversaire");
}

}  // namespace troka
