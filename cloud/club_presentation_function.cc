/*
 * Serves a club's public fields without sign-in. The registered function checks the clubId, reads
 * clubs/<id> from the engine and returns only name, shortName, primaryColor and logo.
 */
#include "cloud/club_presentation_function.h"

#include "cloud/field_checks.h"
#include "cloud/member_commits.h"

namespace troka::cloud {

Json clubPresentation(const Json& clubFields) {
  Json out = Json::object();
  if (!clubFields.is_object()) return out;
  // A field that is absent or not a string is dropped, so a club holding only a name yields
  // {"name": …}.
  for (const char* field : {"name", "shortName", "primaryColor", "logo"}) {
    const auto it = clubFields.find(field);
    if (it != clubFields.end() && it->is_string()) out[field] = *it;
  }
  return out;
}

void registerClubPresentationFunction(FunctionRegistry& registry, Engine& engine) {
  registry.registerFunction("clubPresentation", [&engine](const Caller&, const Json& body) -> Result<Json> {
    const auto id = body.is_object() ? body.find("clubId") : body.end();
    if (!body.is_object() || id == body.end() || !id->is_string() ||
        !validId(id->get<std::string>())) {
      return makeError(ErrorCode::kInvalidArgument, "Club invalide.");
    }
    auto club = engine.get("clubs/" + id->get<std::string>());
    if (!club) return club.error();
    // An engine failure is passed through; a read that finds no document becomes NOT_FOUND.
    if (!*club) return makeError(ErrorCode::kNotFound, "Club introuvable.");
    return clubPresentation(plainOf(*club));
  });
}

}  // namespace troka::cloud
