/*
 * Turns stored vocabulary into display labels and reads counters from stored JSON rows. Slug
 * labels come from a fixed table, checked for the exact slug first and then for its canonical
 * form. A slug in neither is humanised, with ICU upper-casing of its first code point. Stored
 * French words map through per-kind tables to locale keys and are translated only when the
 * TROKA_I18N instance has a text for the key. Counters try today's field name before older ones
 * and treat missing, zero, NaN or non-numeric values as absent.
 */
#include "core/i18n/nom.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>

namespace troka::TROKA_NOM {
namespace {

// Labels are returned exactly as written, untranslated. "phase_plac_e" and "placee" also have
// labels of their own, so label() resolves them on its first, exact lookup.
constexpr Entry kSlugLabels[] = {
    {"shoot", "Shoot"},
    {"floating", "Floater"},
    {"fadeaway", "Fadeaway"},
    {"turnaround", "Turnaround"},
    {"step_back", "Step back"},
    {"pull_up", "Pull up"},
    {"catch_shoot", "Catch & shoot"},
    {"alley_oop", "Alley-oop"},
    {"dunk", "Dunk"},
    {"driving_lay_up", "Driving lay-up"},
    {"lay_up", "Lay-up"},
    {"hook", "Hook"},
    {"tap_in", "Tap-in"},
    {"reverse_lay_up", "Reverse lay-up"},
    {"euro_step", "Euro step"},
    {"putback_dunk", "Putback dunk"},
    {"pick_roll", "Pick & roll"},
    {"drive_kick", "Drive & kick"},
    {"poste", "Post up"},
    {"transition", "Transition"},
    {"extra_pass", "Extra pass"},
    {"main_a_main", "Hand-off"},
    {"3_sec", "3 secondes"},
    {"5_sec", "5 secondes"},
    {"8_sec", "8 secondes"},
    {"24_sec", "24 secondes"},
    {"marche", "Traveling"},
    {"reprise_dribble", "Double dribble"},
    {"retour_en_zone", "Backcourt"},
    {"mauvaise_passe", "Bad pass"},
    {"mauvaise_manip", "Ball handling"},
    {"interception_adverse", "Steal"},
    {"sortie_de_terrain", "Out of bounds"},
    {"carrying", "Carrying"},
    {"offensive_goaltending", "Offensive goaltending"},
    {"faute_offensive", "Offensive foul"},
    {"faute_antisportive", "Unsportsmanlike foul"},
    {"faute_disqualifiante", "Disqualifying foul"},
    {"conteste", "Contested"},
    {"non_conteste", "Uncontested"},
    {"bonus", "Bonus"},
    {"et_1", "And-1"},
    {"faute_normale", "Shooting foul"},
    {"phase_placee", "Half court"},
    {"phase_plac_e", "Half court"},
    {"placee", "Half court"},
    {"contre_attaque", "Fast break"},
    {"sur_tir_2", "Sur tir à 2 points"},
    {"sur_tir_3", "Sur tir à 3 points"},
    {"and_one_2", "Et-1 à 2 points"},
    {"and_one_3", "Et-1 à 3 points"},
    {"hors_tir", "Hors tir"},
    {"en_defense", "En défense"},
    {"en_attaque", "En attaque"},
};

// Only canonicalSlug reads this table, so alias lookups never chain: each alias must point
// straight at a slug.
constexpr Entry kSlugAliases[] = {
    {"phase_plac_e", "phase_placee"},
    {"placee", "phase_placee"},
};

// Keys are matched byte for byte, accents and case included, so "bronze" does not match "Bronze".
constexpr Entry kStatusKeys[] = {
    {"Présent", "training.present"}, {"Retard", "training.late"},
    {"Absent", "training.absent"},   {"Blessé", "ui.injured"},
    {"Excusé", "training.excused"},  {"Indispo.", "training.unavail"},
};

constexpr Entry kTypeKeys[] = {
    {"Championnat", "cal.league"},   {"Coupe", "cal.cup"},
    {"Amical", "cal.friendly"},      {"Tournoi", "cal.tournament"},
    {"Entraînement", "ui.training"}, {"Domicile", "common.home"},
    {"Extérieur", "common.away"},    {"Victoire", "common.win"},
    {"Défaite", "common.loss"},
};

constexpr Entry kRankKeys[] = {
    {"Bronze", "rank.bronze"},    {"Argent", "rank.silver"},   {"Or", "rank.gold"},
    {"Platine", "rank.platinum"}, {"Diamant", "rank.diamond"}, {"Légendaire", "rank.legendary"},
};

}  // namespace

// These spans view the constexpr arrays above, which have static storage, so views taken from them
// stay valid for the whole program.
const std::span<const Entry> SLUG_LABELS(kSlugLabels);
const std::span<const Entry> SLUG_ALIASES(kSlugAliases);
const std::span<const Entry> STATUS_KEYS(kStatusKeys);
const std::span<const Entry> TYPE_KEYS(kTypeKeys);
const std::span<const Entry> RANK_KEYS(kRankKeys);

namespace {

// A linear scan in table order where the first match wins; the returned view points into the
// table's string literals.
std::optional<std::string_view> findIn(std::span<const Entry> table, std::string_view from) {
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const Entry& entry) { return entry.first == from; });
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Underscores become spaces, then only the first code point is upper-cased and the rest is left as
// is. Example: "écran_retard" becomes "écran retard"; "é" is two bytes, so offset becomes 2, and
// re-encoding "É" gives "Écran retard".
std::string humanise(std::string_view slug) {
  std::string text(slug);
  std::replace(text.begin(), text.end(), '_', ' ');
  if (text.empty()) return text;
  // The first character may be any letter ("école" → "École"), so upper-case the code point.
  int32_t offset = 0;
  UChar32 first;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()),
          first);
  // U8_NEXT yields a negative value for an ill-formed leading sequence; the text is then returned
  // with only the underscores replaced.
  if (first < 0) return text;
  const UChar32 upper = u_toupper(first);
  // Characters with no upper-case mapping skip the re-encoding.
  if (upper == first) return text;
  char encoded[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(encoded), length, U8_MAX_LENGTH, upper, error);
  if (error) return text;
  return std::string(encoded, length) + text.substr(offset);
}

// The word is translated only when its key has a text in the current language or in FALLBACK.
// Otherwise the stored word itself is shown.
std::string wordLabel(std::span<const Entry> table, const TROKA_I18N& i18n, std::string_view word) {
  const std::optional<std::string_view> key = findIn(table, word);
  if (key && (i18n.has(*key) || i18n.has(*key, TROKA_I18N::FALLBACK))) return i18n.t(*key);
  return std::string(word);
}

// A field's value when it is a non-zero number or a text holding one; nullopt otherwise.
std::optional<double> counter(const Json& row, const char* field) {
  // Non-object rows, such as JSON null, give no counter.
  if (!row.is_object()) return std::nullopt;
  const auto it = row.find(field);
  if (it == row.end()) return std::nullopt;
  double value = 0;
  if (it->is_number()) {
    value = it->get<double>();
  } else if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // from_chars must consume the whole text, so "n/a", "12 " or " 12" are rejected rather than
    // partly read.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Zero counts as absent so that a zeroed field under today's name falls through to the older
  // one: {"games":0,"matchs":3} gives 3.
  if (value == 0 || std::isnan(value)) return std::nullopt;
  return value;
}

}  // namespace

// The result views either the alias table or the argument, so it must not outlive `slug` when no
// alias matched.
std::string_view canonicalSlug(std::string_view slug) {
  return findIn(SLUG_ALIASES, slug).value_or(slug);
}

std::string label(std::string_view slug) {
  if (auto text = findIn(SLUG_LABELS, slug)) return std::string(*text);
  if (auto text = findIn(SLUG_LABELS, canonicalSlug(slug))) return std::string(*text);
  return humanise(slug);
}

std::string statusLabel(const TROKA_I18N& i18n, std::string_view word) {
  return wordLabel(STATUS_KEYS, i18n, word);
}

std::string typeLabel(const TROKA_I18N& i18n, std::string_view word) {
  return wordLabel(TYPE_KEYS, i18n, word);
}

std::string rankLabel(const TROKA_I18N& i18n, std::string_view word) {
  return wordLabel(RANK_KEYS, i18n, word);
}

// The older field is read even when today's field is present, because value_or evaluates its
// argument first; only the choice between them differs.
double games(const Json& row) {
  return counter(row, "games").value_or(counter(row, "matchs").value_or(0));
}

double detailedGames(const Json& row) {
  return counter(row, "detailedGames").value_or(counter(row, "detailedMatchs").value_or(0));
}

// Minutes are converted to seconds: {"min":12.5} gives 750. "timePlayed" wins over "time" when
// both are non-zero.
double seconds(const Json& row) {
  if (auto value = counter(row, "timePlayed")) return *value;
  if (auto value = counter(row, "time")) return *value;
  if (auto minutes = counter(row, "min")) return 60 * *minutes;
  return 0;
}

}  // namespace troka::TROKA_NOM
