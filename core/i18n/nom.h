#pragma once
// The shared vocabulary: stored action slugs and stored French words turned into display labels.
// Stored data keeps the slug or the French word; only what is shown is translated.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "core/i18n/i18n.h"

namespace troka::TROKA_NOM {

using Entry = std::pair<std::string_view, std::string_view>;

// Shot types, play types, violations, foul types and contexts: slug → label.
extern const std::span<const Entry> SLUG_LABELS;
// Older spellings of stored slugs → today's slug.
extern const std::span<const Entry> SLUG_ALIASES;
// Attendance statuses, stored French word → locale key.
extern const std::span<const Entry> STATUS_KEYS;
// Event types and outcomes, stored French word → locale key.
extern const std::span<const Entry> TYPE_KEYS;
// Player ranks, stored French word → locale key.
extern const std::span<const Entry> RANK_KEYS;

// The slug an older spelling stands for; other slugs unchanged.
std::string_view canonicalSlug(std::string_view slug);

// The label of `slug` (or of its canonical form); else the slug with "_" read as spaces and its
// first letter upper-cased ("zone_press" → "Zone press").
std::string label(std::string_view slug);

// The translated label of a stored word when the word is in its table and its key has a text;
// else the word as stored.
std::string statusLabel(const TROKA_I18N& i18n, std::string_view word);
std::string typeLabel(const TROKA_I18N& i18n, std::string_view word);
std::string rankLabel(const TROKA_I18N& i18n, std::string_view word);

// Counters of a stored season or player row, read under today's field name, else the older one,
// else 0. A field counts when it is a non-zero number (or a text holding one).
double games(const Json& row);          // games, else matchs
double detailedGames(const Json& row);  // detailedGames, else detailedMatchs
double seconds(const Json& row);        // timePlayed, else time, else 60 × min

}  // namespace troka::TROKA_NOM
