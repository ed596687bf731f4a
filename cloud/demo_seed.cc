/*
 * Seeds the demonstration data. It validates the configured address and password and makes sure
 * the account exists with that password. Then, for each club record, it writes the club's
 * documents, the account's membership and the season's matches. Writes only add missing documents,
 * so a rerun over seeded data only changes the current season or a password that no longer signs
 * in. Steps run in order, and the first failure stops the seeding.
 */
#include "cloud/demo_seed.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>

#include "base/log.h"
#include "cloud/demo_data.h"
#include "cloud/email_address.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

Caller operatorCaller() {
  Caller caller;
  caller.admin = true;
  return caller;
}

// Forces the version-4 and variant bits of the 16 random bytes, then prints them as 32 hex digits
// in five hyphenated groups. The 37-byte buffer holds those 36 characters and the terminating NUL.
std::string randomUuid() {
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  char out[37];
  std::snprintf(out, sizeof out,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return out;
}

std::string accountError(const AccountResult& result) {
  return std::holds_alternative<AccountError>(result) ? std::get<AccountError>(result).message : "";
}

// The uid of the account of `email`, or "" when there is none.
Result<std::string> findAccount(Accounts& accounts, const std::string& email) {
  // This is an administrator lookup by address. A reply without users, or with an empty list,
  // means there is no account.
  const AccountResult found = accounts.lookup(operatorCaller(), {{"email", Json::array({email})}});
  if (!std::holds_alternative<Json>(found))
    return makeError(ErrorCode::kInternal, accountError(found));
  const Json& reply = std::get<Json>(found);
  if (!reply.contains("users") || reply["users"].empty()) return std::string();
  return reply["users"][0].value("localId", "");
}

// Creates the demonstration account, or makes its password the configured one.
Result<std::string> ensureAccount(Accounts& accounts, const DemoSettings& settings) {
  auto uid = findAccount(accounts, settings.email);
  if (!uid) return uid.error();
  if (uid->empty()) {
    const AccountResult created = accounts.signUp({{"email", settings.email},
                                                   {"password", settings.password},
                                                   {"displayName", "Compte démo"}});
    if (std::holds_alternative<Json>(created)) {
      log::info("demo", "compte de démonstration créé : " + settings.email);
      return std::get<Json>(created).value("localId", "");
    }
    // EMAIL_EXISTS after an empty lookup means the account appeared in between, so its uid is
    // looked up again instead of failing.
    if (accountError(created) != "EMAIL_EXISTS")  // another instance was quicker
      return makeError(ErrorCode::kInternal, "compte démo : " + accountError(created));
    return findAccount(accounts, settings.email);
  }
  // An existing account is tested by signing in with the configured password. Its password is
  // overwritten only when that sign-in fails.
  const AccountResult signedIn =
      accounts.signInWithPassword({{"email", settings.email}, {"password", settings.password}});
  if (!std::holds_alternative<Json>(signedIn)) {
    const AccountResult updated =
        accounts.update(operatorCaller(), {{"localId", *uid}, {"password", settings.password}});
    if (!std::holds_alternative<Json>(updated))
      return makeError(ErrorCode::kInternal, "compte démo : " + accountError(updated));
    log::info("demo", "mot de passe du compte de démonstration mis à jour");
  }
  return uid;
}

// Writes those of `documents` that are missing, in one commit; `whole` means all or none (a
// club's own documents are written only when its club document, the first, is missing).
Status writeMissing(Engine& engine, const std::vector<PlainDocument>& documents, bool whole) {
  std::vector<std::string> paths;
  for (const PlainDocument& d : documents) paths.push_back(d.path);
  if (documents.empty()) return Status::Ok();
  // The decision runs inside the commit against the current documents, so a document created after
  // the list was built is not overwritten.
  auto committed = engine.commit(
      paths, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        std::vector<Mutation> writes;
        // With whole set, an existing first document means nothing is written, so a seeded club
        // does not get back its roster or settings even if they were later removed.
        if (whole && current.at(documents.front().path)) return writes;
        for (const PlainDocument& d : documents) {
          // Each missing document is written with 0 as its Mutation's third field, as followSeason
          // does for an absent config.
          if (!current.at(d.path)) writes.push_back({d.path, toWireFields(d.fields), 0});
        }
        return writes;
      });
  if (!committed) return committed.error();
  return Status::Ok();
}

// Makes `season` the team's current season in its config document, unless it already is: a
// service started in a new season shows that season's matches.
Status followSeason(Engine& engine, const std::string& teamPath, const std::string& season) {
  const std::string path = teamPath + "/app/config";
  auto committed = engine.commit(
      {path}, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        const std::optional<Document>& doc = current.at(path);
        Json config = doc ? fromWireFields(doc->fields) : Json::object();
        // An unchanged season writes nothing. Other config fields are kept because the whole
        // config is read, edited and written back.
        if (config.value("currentSeason", Json()) == season) return std::vector<Mutation>{};
        config["currentSeason"] = season;
        return std::vector<Mutation>{{path, toWireFields(config), doc ? doc->createTime : 0}};
      });
  if (!committed) return committed.error();
  return Status::Ok();
}

// The season's recorded matches of a demonstration club, those missing, played by the roster
// stored in the club (so that they name its players' identities), and the season made current.
Status seedSeason(Engine& engine, const Json& club, const DemoSettings& settings) {
  if (settings.season.empty() || !settings.seasonMatches) return Status::Ok();
  const std::string clubId = club.value("clubId", "");
  const std::string team = demoTeamPath(clubId);
  auto roster = engine.get(team + "/app/roster");
  if (!roster) return roster.error();
  if (!*roster) return Status::Ok();
  // Players come from the stored roster, not from demoClubDocuments. On a rerun that call
  // generates new uids that are never written, so only the stored ones match the team.
  const Json players = fromWireFields((*roster)->fields).value("players", Json::array());
  const std::string shortName = club.value("shortName", club.value("name", clubId));
  const std::vector<Json> matches = settings.seasonMatches(players, shortName, settings.season);
  if (matches.empty()) return Status::Ok();
  // Matches already stored under their ids are left as they are, and each missing one is added.
  if (Status st = writeMissing(engine, demoMatchDocuments(clubId, matches), false); !st) return st;
  return followSeason(engine, team, settings.season);
}

}  // namespace

Status seedDemonstration(Engine& engine, Accounts& accounts, const DemoSettings& settings) {
  DemoSettings s = settings;
  // The address is lowercased before it is validated and used, while the error quotes it as
  // configured.
  s.email = lowerEmail(s.email);
  if (!validEmail(s.email)) {
    return makeError(ErrorCode::kInvalidArgument,
                     "adresse du compte démo invalide : « " + settings.email + " »");
  }
  if (s.password.size() < 6) {
    return makeError(ErrorCode::kInvalidArgument,
                     "le mot de passe du compte démo doit faire au moins 6 caractères");
  }
  auto uid = ensureAccount(accounts, s);
  if (!uid) return uid.error();
  // One timestamp serves every club seeded in this run.
  const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  for (const Json& club : s.clubs) {
    const std::string clubId = club.value("clubId", "");
    // Records without a clubId are skipped.
    if (clubId.empty()) continue;
    if (Status st = writeMissing(engine, demoClubDocuments(club, nowMs, randomUuid), true); !st)
      return st;
    if (Status st = writeMissing(engine, demoMemberDocuments(clubId, *uid, s.email), false); !st)
      return st;
    if (Status st = seedSeason(engine, club, s); !st) return st;
  }
  return Status::Ok();
}

}  // namespace troka::cloud
