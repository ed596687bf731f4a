/*
 * Implements the two card server functions. A signed-in staff member obtains a code tied to one
 * club, team and player, and anyone holding that code can read the card. The code is an
 * HMAC-SHA256 of "club/team/player" under a service-wide key. registerPlayerCardFunctions loads
 * that key from the engine once and shares it with both handlers. playerCard checks the code
 * before reading any document. It then reads the club, team, roster and match history, runs
 * playerCardProjection on them and adds the club and team names.
 */
#include "cloud/player_card_functions.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/base64.h"
#include "cloud/player_card.h"
#include "cloud/tokens.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

constexpr char kKeyPath[] = "__keys__/player_cards";
constexpr char kNotFound[] = "Fiche joueur introuvable.";

// Integers are accepted as well as text, so a jersey number sent as a number still gives its
// digits. Any other type, or an absent key, reads as "".
std::string bodyText(const Json& body, const char* key) {
  auto it = body.is_object() ? body.find(key) : body.end();
  if (it == body.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return "";
}

struct CardTarget {
  std::string clubId, teamId, playerId;
};

// Club and team ids as the service creates them: letters, digits, "-" and "_".
bool slug(const std::string& id) {
  // At most 64 characters. Each byte is cast to unsigned char before isalnum.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

// The club, team and player a request names, when each is safe in a path and in a link.
std::optional<CardTarget> targetOf(const Json& body) {
  // A body that is not an object reads every id as "", so the target is refused.
  CardTarget t{bodyText(body, "clubId"), bodyText(body, "teamId"), bodyText(body, "playerId")};
  if (!slug(t.clubId) || !slug(t.teamId) || !validCardPlayerId(t.playerId)) return std::nullopt;
  return t;
}

// The secret the codes are derived with, created once for the whole service.
Result<std::string> loadKey(Engine& engine) {
  // The key is taken from the returned document, not from the token generated in this call, so the
  // key in use is whatever the stored document holds.
  auto doc = createOnce(engine, kKeyPath, {{"secret", {{"stringValue", randomToken(32)}}}});
  if (!doc) return doc.error();
  auto key = base64UrlDecode(doc->fields["secret"].value("stringValue", ""));
  // Text that does not decode as base64url, or decodes to fewer than 16 bytes, is refused as
  // internal.
  if (!key || key->size() < 16)
    return makeError(ErrorCode::kInternal, "player card key unreadable");
  return *key;
}

std::string cardCode(const std::string& key, const CardTarget& t) {
  // The slash cannot be confused with an id character, because neither slugs nor player ids may
  // contain "/".
  const std::string message = t.clubId + "/" + t.teamId + "/" + t.playerId;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size());
  // The MAC is 32 bytes, and only its first 16 are encoded into the code.
  crypto_auth_hmacsha256_final(&state, mac);
  // 128 bits are plenty against guessing and keep the link short.
  return base64UrlEncode(std::string_view(reinterpret_cast<const char*>(mac), 16));
}

// An absent document reads as an empty object, so the name lookups below fall back to the ids.
Json plainOf(const std::optional<Document>& doc) {
  return doc ? fromWireFields(doc->fields) : Json::object();
}

Result<Json> playerCard(Engine& engine, const std::string& key, const Json& body) {
  const auto target = targetOf(body);
  // An invalid target and a wrong code return the same error. constantTimeEquals compares the
  // codes without its time depending on where they differ.
  if (!target || !constantTimeEquals(bodyText(body, "card"), cardCode(key, *target))) {
    return makeError(ErrorCode::kNotFound, kNotFound);
  }
  const std::string club = "clubs/" + target->clubId;
  const std::string team = club + "/teams/" + target->teamId;
  auto clubDoc = engine.get(club);
  if (!clubDoc) return clubDoc.error();
  auto teamDoc = engine.get(team);
  if (!teamDoc) return teamDoc.error();
  auto roster = engine.get(team + "/app/roster");
  if (!roster) return roster.error();
  // A missing club or roster gives not found. A missing team document alone is not refused, and
  // the team name then falls back to the team id.
  if (!*clubDoc || !*roster) return makeError(ErrorCode::kNotFound, kNotFound);
  auto stored = engine.listCollection(team + "/app/history/matches");
  if (!stored) return stored.error();
  std::vector<Json> matches;
  matches.reserve(stored->size());
  // Matches are kept in listing order, since the projection needs no particular order.
  for (const Document& doc : *stored) matches.push_back(fromWireFields(doc.fields));

  auto card = playerCardProjection(plainOf(*roster), matches, target->playerId);
  if (!card) return card.error();
  // Both names fall back to the ids when the documents have no name field.
  const Json clubFields = plainOf(*clubDoc);
  const Json teamFields = plainOf(*teamDoc);
  (*card)["clubName"] = clubFields.value("name", target->clubId);
  (*card)["teamName"] = teamFields.value("name", target->teamId);
  return card;
}

Result<Json> playerCardLink(const std::string& key, const MemberLookup& lookup,
                            const std::string& appUrl, const Caller& caller, const Json& body) {
  // Checks run in order: sign-in, then the shape of the request, then staff rights. A caller with
  // admin set skips the team lookup.
  if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
  const auto target = targetOf(body);
  if (!target) return makeError(ErrorCode::kInvalidArgument, "Joueur invalide.");
  if (!caller.admin && !lookup(target->clubId, caller.uid).teamStaff(target->teamId))
    return makeError(ErrorCode::kPermissionDenied, "Action réservée au staff (admin/coach).");
  const std::string card = cardCode(key, *target);
  Json reply = {{"card", card}};
  // Without a known application address, the caller still gets the bare code.
  if (!appUrl.empty()) {
    reply["link"] =
        playerCardAddress(appUrl, target->clubId, target->teamId, target->playerId, card);
  }
  return reply;
}

}  // namespace

std::string playerCardAddress(const std::string& appUrl, const std::string& clubId,
                              const std::string& teamId, const std::string& playerId,
                              const std::string& card) {
  // Ids are path-safe slugs and the card is base64url: nothing to escape.
  const char separator = appUrl.find('?') == std::string::npos ? '?' : '&';
  // An address that already has a "?" gets "&" instead, so its existing query is kept.
  return appUrl + separator + "player=" + playerId + "&club=" + clubId + "&team=" + teamId +
         "&card=" + card;
}

Status registerPlayerCardFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                                   const std::string& appUrl) {
  // The key is loaded before anything is registered, so a failure leaves both functions
  // unregistered.
  auto key = loadKey(engine);
  if (!key) return key.error();
  // Both handlers share one immutable copy of the key. playerCard captures the engine by
  // reference, so the engine must outlive every call through the registry.
  auto shared = std::make_shared<const std::string>(std::move(*key));
  registry.registerFunction("playerCard", [&engine, shared](const Caller&, const Json& body) {
    return playerCard(engine, *shared, body);
  });
  registry.registerFunction("playerCardLink",
                            [shared, lookup, appUrl](const Caller& caller, const Json& body) {
                              return playerCardLink(*shared, lookup, appUrl, caller, body);
                            });
  return Status::Ok();
}

}  // namespace troka::cloud
