#pragma once
// A club's teams as its administrators create and delete them: the new team's id, fields and
// first documents, and what a deletion changes on a member document. Pure functions: the caller
// reads and writes the documents and brings the time.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "wire/wire_values.h"

namespace troka::cloud {

struct NewTeam {
  std::string name;      // trimmed, 1 to 60 characters
  std::string category;  // one of teamCategories()
};

// The stored category values: "seniors", "u21", "u20", "u18", "u17", "u15", "u13", "u11", "u9",
// "veterans", "loisir", "feminines", "autre".
const std::vector<std::string>& teamCategories();

// Checks a createTeam request {name, category}. The category is matched without case or
// accents, so the shown labels ("Vétérans", "Féminines") are taken too; absent or empty it is
// "seniors". kInvalidArgument: "Nom requis", "Nom trop long (60 caractères au plus).",
// "Catégorie invalide.".
Result<NewTeam> newTeamFromRequest(const Json& body);

// The team id a name gives: lower-case letters and digits joined by "-", accents dropped, at most
// 40 characters, "equipe" when nothing is left.
std::string teamSlug(const std::string& name);
// The first of slug, slug-2, slug-3… that is not in `taken`.
std::string uniqueTeamId(const std::string& slug, const std::set<std::string>& taken);

// The season under way at `nowMicros` (it starts on 1 August): "2025-26" in `season`, and the
// four-digit form "2025-2026".
struct Season {
  std::string season;
  std::string currentSeason;
};
Season seasonAt(std::int64_t nowMicros);

// The team document clubs/{clubId}/teams/{teamId} and its first documents under app/: an empty
// roster, the team settings, the season settings and empty standings.
std::vector<PlainDocument> newTeamDocuments(const std::string& clubId, const std::string& teamId,
                                            const NewTeam& team, std::int64_t nowMicros,
                                            const std::string& createdBy);

// A member document's plain fields without `teamId`: its memberships of that team and its entry
// in teamIds removed, and the top-level playerId following the remaining player memberships.
// nullopt when the document does not name the team. A member left with no team keeps the empty
// lists, which scope him to no team (rules.h).
std::optional<Json> memberWithoutTeam(const Json& member, const std::string& teamId);

}  // namespace troka::cloud
