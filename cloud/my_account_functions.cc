/*
 * Serves the two functions a member calls on his own account, registered by name with the engine,
 * accounts and storage they act through. A profile update checks the caller, rewrites his member
 * document in one commit, then mirrors the fields to his linked roster entries. An account
 * deletion first checks every club he belongs to, then, club by club, erases his match lines,
 * roster entries, member document, index entry and photos, then stale index entries, and the
 * account last. Each stage commits on its own and skips what is already gone, so a repeated call
 * can finish one that was cut short.
 */
#include "cloud/my_account_functions.h"

#include <algorithm>
#include <set>

#include "base/log.h"
#include "cloud/member_commits.h"
#include "cloud/member_edit.h"
#include "cloud/roster_entry.h"
#include "wire/document_path.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

constexpr char kSignIn[] = "Connectez-vous d'abord.";
constexpr char kNotMember[] = "Vous n'êtes pas membre de ce club.";

// These are the member document of a club and, in his own club index, the entry listing that club;
// deleteMyAccount deletes both in one commit.
std::string memberPath(const std::string& clubId, const std::string& uid) {
  return "clubs/" + clubId + "/users/" + uid;
}
std::string indexPath(const std::string& uid, const std::string& clubId) {
  return "user_clubs/" + uid + "/clubs/" + clubId;
}

// Reads a string from plain JSON, not wire form. Anything missing, non-string or not an object
// yields an empty string, so absent photos or uids flow on as empty text.
std::string textAt(const Json& plain, const char* key) {
  auto it = plain.is_object() ? plain.find(key) : plain.end();
  return it != plain.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An admin caller with no uid, used for the storage and account calls made on the member's behalf.
Caller serviceCaller() {
  Caller c;
  c.admin = true;
  return c;
}

// The checks run in this order: signed in, a club named, a member there, not the demonstration
// account, and only then the body's fields.
Result<Json> updateMyProfile(Engine& engine, const MemberLookup& lookup, const std::string& bucket,
                             const Caller& caller, const Json& body) {
  if (caller.uid.empty()) return makeError(ErrorCode::kUnauthenticated, kSignIn);
  auto clubId = requestClubId(body);
  if (!clubId) return clubId.error();
  const MemberFacts facts = lookup(*clubId, caller.uid);
  if (!facts.exists) return makeError(ErrorCode::kPermissionDenied, kNotMember);
  if (facts.role == "demo") {
    return makeError(ErrorCode::kPermissionDenied,
                     "Le compte de démonstration ne peut rien modifier.");
  }
  auto edit = profileEditFromRequest(body, *clubId, bucket);
  if (!edit) return edit.error();

  const std::string member = memberPath(*clubId, caller.uid);
  const std::string club = "clubs/" + *clubId;
  Json written;
  bool linked = false;
  auto committed = engine.commit(
      {member, club},
      [&](const CurrentDocuments& current, std::int64_t now) -> Result<std::vector<Mutation>> {
        const auto& doc = current.at(member);
        if (!doc) return makeError(ErrorCode::kPermissionDenied, kNotMember);
        // Whether he is a linked player is decided from the member and club documents as the
        // commit reads them, so the player-only fields are added only when he is linked at that
        // moment.
        linked = !linkedPlayersOf(caller.uid, doc->fields, current.at(club)).empty();
        FieldChanges changes = edit->member;
        if (linked) {
          for (const auto& [key, value] : edit->playerMember.set.items()) changes.set[key] = value;
        }
        // `written` and `linked` are captured by reference, so the roster mirroring after the
        // commit uses the values from the lambda's run.
        written = withChanges(doc->fields, changes, now);
        return std::vector<Mutation>{{member, written, doc->createTime}};
      });
  if (!committed) return committed.error();
  // The roster entries change after the member commit and outside it. If that step fails, the
  // member document stays written, and the error text tells the caller so.
  if (linked) {
    if (Status mirrored = changeLinkedEntries(engine, *clubId, caller.uid, written, edit->roster);
        !mirrored) {
      return makeError(mirrored.error().code,
                       "Profil enregistré, mais ta fiche joueur n'a pas pu être mise à jour : " +
                           mirrored.error().message);
    }
  }
  return Json{{"success", true}};
}

// Erases the player `link` from his team's match records, then from the roster; collects the
// photo his entry held.
Status erasePlayer(Engine& engine, const std::string& clubId, const PlayerLink& link,
                   const std::string& identityUid, std::vector<std::string>& photos) {
  const std::string team = "clubs/" + clubId + "/teams/" + link.teamId;
  auto roster = engine.get(team + "/app/roster");
  if (!roster) return roster.error();
  // Having no roster, or no entry matching his identity and number, means there is nothing left to
  // erase, which lets a repeated deletion pass through.
  if (!*roster) return Status::Ok();
  const Json players = plainOf(*roster).value("players", Json::array());
  const auto index = findRosterEntry(players, identityUid, link.playerId);
  if (!index) return Status::Ok();
  const Json& entry = players[*index];
  // The entry's own number, uid and name are what the match records are searched for; label is the
  // anonymous name that takes their place.
  const ErasedPlayer player{rosterPlayerId(entry), textAt(entry, "uid"), textAt(entry, "name")};
  const std::string label = anonymousPlayerName(player.playerId);

  // The match lines first: they are found by the name the roster entry still holds, so a
  // deletion cut short can be made again.
  auto matches = engine.listCollection(team + "/app/history/matches");
  if (!matches) return matches.error();
  for (const Document& match : *matches) {
    // The listed copy only filters out matches without him. Inside the commit, the current
    // document is checked again, and a match deleted or already erased since then yields no write.
    if (!matchWithPlayerErased(match.fields, player, label)) continue;
    auto committed = engine.commit(
        {match.path},
        [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
          const auto& doc = current.at(match.path);
          if (!doc) return std::vector<Mutation>{};
          auto erased = matchWithPlayerErased(doc->fields, player, label);
          if (!erased) return std::vector<Mutation>{};
          return std::vector<Mutation>{{match.path, std::move(*erased), doc->createTime}};
        });
    if (!committed) return committed.error();
  }
  // changeRosterEntry hands back the entry as it was before erasePersonalFields, so its photo can
  // be collected for removal.
  auto before = changeRosterEntry(engine, clubId, link, identityUid,
                                  [&](Json& e) { erasePersonalFields(e, label); });
  if (!before) return before.error();
  if (*before) photos.push_back(textAt(**before, "photo"));
  return Status::Ok();
}

void removePhotos(Storage* storage, const std::string& bucket, const std::string& clubId,
                  const std::vector<std::string>& photos) {
  // With no storage configured, there is no file to remove.
  if (!storage) return;
  const std::string prefix = "roster_photos/" + clubId + "/";
  for (const std::string& photo : photos) {
    const std::string object = storageObjectOfAddress(photo, bucket);
    // rfind from position 0 tests for the prefix, so only objects under this club's roster_photos/
    // folder are removed and every other address is skipped.
    if (object.rfind(prefix, 0) != 0) continue;
    const Status removed = storage->remove(serviceCaller(), bucket, object);
    // A photo that is already gone is not an error. Other failures are only logged, so the
    // deletion carries on.
    if (!removed && removed.error().code != ErrorCode::kNotFound)
      log::warn("accounts", "photo " + object + " not deleted: " + removed.error().message);
  }
}

Result<Json> deleteMyAccount(Engine& engine, Accounts& accounts, Storage* storage,
                             const std::string& bucket, const Caller& caller, const Json& body) {
  if (caller.uid.empty()) return makeError(ErrorCode::kUnauthenticated, kSignIn);
  const std::string uid = caller.uid;
  // Kept as a set, so the body's clubId adds nothing when the index already lists it. A body
  // without a usable clubId is no error here.
  std::set<std::string> clubs;
  auto index = engine.listCollection("user_clubs/" + uid + "/clubs");
  if (!index) return index.error();
  for (const Document& entry : *index) clubs.insert(lastSegment(entry.path));
  if (auto named = requestClubId(body)) clubs.insert(*named);

  struct Membership {
    std::string clubId;
    Document member;
    std::optional<Document> club;
  };
  std::vector<Membership> memberships;
  // Everything that would refuse the deletion is checked before anything is erased.
  for (const std::string& clubId : clubs) {
    auto member = engine.get(memberPath(clubId, uid));
    if (!member) return member.error();
    // A club where he has no member document is skipped; its index entry, if any, is deleted later
    // with the stale ones.
    if (!*member) continue;
    auto club = engine.get("clubs/" + clubId);
    if (!club) return club.error();
    // The club document may be absent, in which case the facts are built from the member document
    // alone.
    const Json* clubFields = *club ? &(**club).fields : nullptr;
    const MemberFacts facts = MemberFacts::fromDocuments(uid, &(*member)->fields, clubFields);
    if (facts.role == "demo") {
      return makeError(ErrorCode::kPermissionDenied,
                       "Le compte de démonstration ne peut pas être supprimé.");
    }
    // For example, the sole admin of one club is refused before any of his data in any club is
    // touched.
    if (facts.clubAdmin()) {
      auto another = hasAnotherAdmin(engine, clubId, uid);
      if (!another) return another.error();
      if (!*another) return makeError(ErrorCode::kFailedPrecondition, kKeepOneAdmin);
    }
    memberships.push_back({clubId, **member, *club});
  }

  for (const Membership& m : memberships) {
    const Json plain = fromWireFields(m.member.fields);
    const std::string identityUid = textAt(plain, "identityUid");
    // His member photos start the list, and erasePlayer appends each roster entry's photo.
    std::vector<std::string> photos = {textAt(plain, "photoURL"), textAt(plain, "photo")};
    for (const PlayerLink& link : linkedPlayersOf(uid, m.member.fields, m.club)) {
      if (Status erased = erasePlayer(engine, m.clubId, link, identityUid, photos); !erased)
        return erased.error();
    }
    const std::string member = memberPath(m.clubId, uid);
    const std::string entry = indexPath(uid, m.clubId);
    const std::string club = "clubs/" + m.clubId;
    // The member document and index entry are deleted only if still present, and dropListedAdmin
    // adds any write that takes him off the club's admin list, all in one commit through
    // commitKeepingAnAdmin.
    auto committed = commitKeepingAnAdmin(
        engine, m.clubId, uid, {entry},
        [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
          std::vector<Mutation> writes;
          if (current.at(member)) writes.push_back({member, std::nullopt, 0});
          if (current.at(entry)) writes.push_back({entry, std::nullopt, 0});
          dropListedAdmin(current, club, uid, writes);
          return writes;
        });
    if (!committed) return committed.error();
    // Photos are removed only after the commit succeeds, so a failed commit leaves them in place
    // for a repeated call.
    removePhotos(storage, bucket, m.clubId, photos);
  }
  // Index entries of clubs he no longer belonged to.
  for (const Document& entry : *index) {
    // Clubs handled above already had their index entry deleted in their own commit.
    if (std::any_of(memberships.begin(), memberships.end(),
                    [&](const Membership& m) { return m.clubId == lastSegment(entry.path); }))
      continue;
    auto committed = engine.commit({entry.path}, [&](const CurrentDocuments&, std::int64_t) {
      return Result<std::vector<Mutation>>(std::vector<Mutation>{{entry.path, std::nullopt, 0}});
    });
    if (!committed) return committed.error();
  }

  // The account goes last, so a failure before this point leaves him able to sign in and call
  // again. USER_NOT_FOUND counts as success, since the account is already gone.
  const AccountResult removed = accounts.remove(serviceCaller(), {{"localId", uid}});
  if (const auto* failed = std::get_if<AccountError>(&removed);
      failed && failed->message != "USER_NOT_FOUND") {
    return makeError(ErrorCode::kInternal,
                     "Vos données sont effacées mais le compte n'a pas pu être supprimé : "
                     "réessayez.");
  }
  log::info("accounts", "account " + uid + " deleted by its owner");
  return Json{{"success", true}};
}

}  // namespace

// engine and accounts are captured by reference and must outlive the registry's use of these
// handlers; lookup, storage and bucket are copied into each handler.
void registerMyAccountFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                                Accounts& accounts, Storage* storage, std::string bucket) {
  registry.registerFunction("updateMyProfile",
                            [&engine, lookup, bucket](const Caller& caller, const Json& body) {
                              return updateMyProfile(engine, lookup, bucket, caller, body);
                            });
  registry.registerFunction("deleteMyAccount", [&engine, &accounts, storage, bucket](
                                                   const Caller& caller, const Json& body) {
    return deleteMyAccount(engine, accounts, storage, bucket, caller, body);
  });
}

}  // namespace troka::cloud
