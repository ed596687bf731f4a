/*
 * Implements the club administration server functions. Each of the five handlers reads `clubId`
 * from the body, requires the caller to be an administrator of that club through `lookup`, and
 * then writes through engine commits. In each commit, the callback receives the locked documents
 * as they are at that moment and answers the mutations, so anything checked before the commit is
 * checked again inside it. createTeam picks a free team id and retries when another request takes
 * it first. deleteTeam clears the team from the members and the club in one commit, then removes
 * the team's subtree in separate batches. Member edits go through commitKeepingAnAdmin, and
 * dropListedAdmin takes the member off the club's listed administrators whenever the result is not
 * an admin.
 */
#include "cloud/club_admin_functions.h"

#include <algorithm>
#include <set>

#include "base/log.h"
#include "cloud/field_checks.h"
#include "cloud/member_commits.h"
#include "cloud/member_edit.h"
#include "cloud/team_admin.h"
#include "wire/document_path.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

// Texts the callers receive as the `error` of NOT_FOUND or INVALID_ARGUMENT answers.
constexpr char kMemberMissing[] = "Membre introuvable.";
constexpr char kTeamMissing[] = "Équipe introuvable.";
// Documents deleted per commit when a team's data is swept.
constexpr std::size_t kSweepBatch = 200;

std::string teamsPath(const std::string& clubId) { return "clubs/" + clubId + "/teams"; }
std::string memberPath(const std::string& clubId, const std::string& uid) {
  return "clubs/" + clubId + "/users/" + uid;
}
// Each membership has two documents: the member document under the club, and this index entry
// under the user, which updateMemberRole and removeMember keep in step.
std::string indexPath(const std::string& uid, const std::string& clubId) {
  return "user_clubs/" + uid + "/clubs/" + clubId;
}

// A body that is not an object, lacks `teamId`, or holds a non-string there falls back to an empty
// id, which goes through validId like any other value. A rejected id answers INVALID_ARGUMENT with
// kTeamMissing.
Result<std::string> requestTeamId(const Json& body) {
  auto it = body.is_object() ? body.find("teamId") : body.end();
  const std::string id = it != body.end() && it->is_string() ? it->get<std::string>() : "";
  if (!validId(id)) return makeError(ErrorCode::kInvalidArgument, kTeamMissing);
  return id;
}

// `now` is read once by the caller and becomes the creation time of every document written,
// whichever attempt succeeds.
Result<Json> createTeam(Engine& engine, const MemberLookup& lookup, std::int64_t now,
                        const Caller& caller, const Json& body) {
  auto clubId = requestClubId(body);
  if (!clubId) return clubId.error();
  if (Status allowed = requireClubAdmin(lookup, caller, *clubId); !allowed) return allowed.error();
  auto team = newTeamFromRequest(body);
  if (!team) return team.error();
  auto existing = engine.listCollection(teamsPath(*clubId));
  if (!existing) return existing.error();
  // The count comes from a listing taken before the commit. For example, a club with 100 teams
  // (kMaxTeamsPerClub) gets RESOURCE_EXHAUSTED before any id is chosen.
  if (existing->size() >= kMaxTeamsPerClub) {
    return makeError(ErrorCode::kResourceExhausted,
                     "Le club a déjà " + std::to_string(kMaxTeamsPerClub) + " équipes.");
  }
  // Ids already used by the club's teams, taken from the last segment of each path, so
  // uniqueTeamId avoids them.
  std::set<std::string> taken;
  for (const Document& doc : *existing) taken.insert(lastSegment(doc.path));
  const std::string club = "clubs/" + *clubId;
  const std::string slug = teamSlug(team->name);
  // A few tries cover a team of the same name created at the same moment.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Each id tried is added to `taken`, so the next attempt gets another suffix. For example,
    // with "u15" existing, the first try is "u15-2"; if that loses a race, the next is "u15-3".
    const std::string teamId = uniqueTeamId(slug, taken);
    taken.insert(teamId);
    // Data left under a team path (a deletion cut short) is not handed to a new team.
    auto leftovers = engine.listDescendants(teamsPath(*clubId) + "/" + teamId);
    if (!leftovers) return leftovers.error();
    // A path with leftover data uses up one of the five attempts without a commit.
    if (!leftovers->empty()) continue;
    const std::vector<PlainDocument> documents =
        newTeamDocuments(*clubId, teamId, *team, now, caller.uid);
    // The club document is locked with the new ones, so a club deleted in the meantime ends the
    // call with NOT_FOUND instead of a retry.
    std::vector<std::string> paths = {club};
    for (const PlainDocument& d : documents) paths.push_back(d.path);
    auto committed = engine.commit(
        paths, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
          if (!current.at(club)) return makeError(ErrorCode::kNotFound, "Club introuvable.");
          for (const PlainDocument& d : documents) {
            // This internal "taken" error never reaches the caller. The check below turns
            // kAlreadyExists into another attempt, and every other error is answered as is.
            if (current.at(d.path)) return makeError(ErrorCode::kAlreadyExists, "taken");
          }
          std::vector<Mutation> writes;
          for (const PlainDocument& d : documents)
            writes.push_back({d.path, toWireFields(d.fields), 0});
          return writes;
        });
    if (committed) return Json{{"ok", true}, {"teamId", teamId}};
    if (committed.error().code != ErrorCode::kAlreadyExists) return committed.error();
  }
  // Reached only when all five attempts hit leftovers or lost the race for their id.
  return makeError(ErrorCode::kAborted,
                   "Création de l'équipe impossible pour l'instant : réessayez.");
}

// Deletes every document under `teamPath`, in batches; answers how many.
Result<std::size_t> sweepTeamData(Engine& engine, const std::string& teamPath) {
  auto below = engine.listDescendants(teamPath);
  if (!below) return below.error();
  for (std::size_t start = 0; start < below->size(); start += kSweepBatch) {
    std::vector<std::string> paths;
    for (std::size_t i = start; i < std::min(below->size(), start + kSweepBatch); ++i)
      paths.push_back((*below)[i].path);
    auto committed = engine.commit(paths, [&](const CurrentDocuments&, std::int64_t) {
      std::vector<Mutation> writes;
      for (const std::string& p : paths) writes.push_back({p, std::nullopt, 0});
      return Result<std::vector<Mutation>>(std::move(writes));
    });
    if (!committed) return committed.error();
  }
  return below->size();
}

Result<Json> deleteTeam(Engine& engine, const MemberLookup& lookup, const Caller& caller,
                        const Json& body) {
  auto clubId = requestClubId(body);
  if (!clubId) return clubId.error();
  if (Status allowed = requireClubAdmin(lookup, caller, *clubId); !allowed) return allowed.error();
  auto teamId = requestTeamId(body);
  if (!teamId) return teamId.error();
  const std::string club = "clubs/" + *clubId;
  const std::string team = teamsPath(*clubId) + "/" + *teamId;

  auto teams = engine.listCollection(teamsPath(*clubId));
  if (!teams) return teams.error();
  auto members = engine.listCollection(club + "/users");
  if (!members) return members.error();
  // Every team is locked and counted again inside the commit: two administrators deleting the
  // last two teams at once cannot both succeed.
  std::vector<std::string> teamPaths;
  for (const Document& doc : *teams) teamPaths.push_back(doc.path);
  // A team no longer listed is either unknown or was deleted by a commit whose sweep did not
  // finish.
  const bool listed = std::find(teamPaths.begin(), teamPaths.end(), team) != teamPaths.end();
  if (!listed) {
    // Finishes a deletion that was cut short after its commit.
    auto swept = sweepTeamData(engine, team);
    if (!swept) return swept.error();
    // Nothing left under the path means there is nothing to finish, so the team counts as missing.
    if (*swept == 0) return makeError(ErrorCode::kNotFound, kTeamMissing);
    return Json{{"ok", true}, {"teamId", *teamId}, {"deleted", *swept}};
  }
  // Only members whose memberships, teamIds or playerId memberWithoutTeam would change are locked
  // and rewritten. This is decided here from the listing, then again inside the commit from the
  // locked copy.
  std::vector<std::string> memberPaths;
  for (const Document& doc : *members) {
    if (memberWithoutTeam(fromWireFields(doc.fields), *teamId)) memberPaths.push_back(doc.path);
  }
  // The lock set is every team of the club, the club document, and the affected members.
  std::vector<std::string> paths = teamPaths;
  paths.push_back(club);
  paths.insert(paths.end(), memberPaths.begin(), memberPaths.end());

  auto committed = engine.commit(
      paths,
      [&](const CurrentDocuments& current, std::int64_t now) -> Result<std::vector<Mutation>> {
        if (!current.at(team)) return makeError(ErrorCode::kNotFound, kTeamMissing);
        std::vector<std::string> remaining;
        for (const std::string& p : teamPaths) {
          if (p != team && current.at(p)) remaining.push_back(lastSegment(p));
        }
        // The deleted team is left out of `remaining`. Suppose two administrators delete teams A
        // and B of a two-team club at once. Whichever commit runs second finds only its own team
        // still present and fails here.
        if (remaining.empty()) {
          return makeError(ErrorCode::kFailedPrecondition,
                           "Impossible de supprimer la dernière équipe du club.");
        }
        std::vector<Mutation> writes = {{team, std::nullopt, 0}};
        for (const std::string& p : memberPaths) {
          const auto& doc = current.at(p);
          if (!doc) continue;
          const Json plain = fromWireFields(doc->fields);
          const auto without = memberWithoutTeam(plain, *teamId);
          if (!without) continue;
          FieldChanges changes;
          // For each of the three fields: it is set when the edited member still has it, erased
          // when only the stored member had it, and left alone otherwise.
          for (const char* key : {"memberships", "teamIds", "playerId"}) {
            if (without->contains(key)) {
              changes.set[key] = (*without)[key];
            } else if (plain.contains(key)) {
              changes.erase.push_back(key);
            }
          }
          // The stored createTime is passed on with the rewritten document, as for every update in
          // this file.
          writes.push_back({p, withChanges(doc->fields, changes, now), doc->createTime});
        }
        if (const auto& clubDoc = current.at(club);
            clubDoc && plainOf(clubDoc).value("defaultTeamId", Json()) == *teamId) {
          Json fields = clubDoc->fields;
          fields["defaultTeamId"] = toWire(remaining.front());
          writes.push_back({club, std::move(fields), clubDoc->createTime});
        }
        return writes;
      });
  if (!committed) return committed.error();
  // The sweep runs only after the commit, so the team is already gone for readers. A failure here
  // asks for a retry, and that retry takes the unlisted branch above.
  auto swept = sweepTeamData(engine, team);
  if (!swept) {
    log::warn("teams", "data of " + team + " not all deleted: " + swept.error().message);
    return makeError(swept.error().code,
                     "Équipe supprimée, mais une partie de ses données reste : relancez la "
                     "suppression.");
  }
  return Json{{"ok", true}, {"teamId", *teamId}, {"deleted", *swept}};
}

Result<Json> updateMember(Engine& engine, const MemberLookup& lookup, const Caller& caller,
                          const Json& body) {
  auto clubId = requestClubId(body);
  if (!clubId) return clubId.error();
  if (Status allowed = requireClubAdmin(lookup, caller, *clubId); !allowed) return allowed.error();
  auto uid = requestUserId(body, "userId");
  if (!uid) return uid.error();
  const std::string member = memberPath(*clubId, *uid);
  const std::string club = "clubs/" + *clubId;
  // Checked once before the commit for the teams it must lock, then again inside it.
  auto stored = engine.get(member);
  if (!stored) return stored.error();
  if (!*stored) return makeError(ErrorCode::kNotFound, kMemberMissing);
  auto edit = memberEditFromRequest(body, plainOf(*stored));
  if (!edit) return edit.error();
  std::vector<std::string> teamPaths;
  for (const std::string& team : edit->teams) teamPaths.push_back(teamsPath(*clubId) + "/" + team);

  // Filled inside the commit. After success it holds the fields that were written, which the
  // roster mirroring below works from.
  Json written;
  auto committed = commitKeepingAnAdmin(
      engine, *clubId, *uid, teamPaths,
      [&](const CurrentDocuments& current, std::int64_t now) -> Result<std::vector<Mutation>> {
        const auto& doc = current.at(member);
        if (!doc) return makeError(ErrorCode::kNotFound, kMemberMissing);
        for (const std::string& p : teamPaths) {
          if (!current.at(p))
            return makeError(ErrorCode::kInvalidArgument,
                             "Équipe introuvable : " + lastSegment(p) + ".");
        }
        auto change = memberEditFromRequest(body, plainOf(doc));
        if (!change) return change.error();
        written = withChanges(doc->fields, change->member, now);
        std::vector<Mutation> writes = {{member, written, doc->createTime}};
        // An edit that does not set role to "admin", including one that sets no role at all, takes
        // the member off the club's listed administrators.
        if (change->member.set.value("role", "") != "admin")
          dropListedAdmin(current, club, *uid, writes);
        return writes;
      });
  if (!committed) return committed.error();
  // Mirroring onto roster entries is a separate step after the commit. A failure here still leaves
  // the member document changed, and the message says so.
  if (Status mirrored = changeLinkedEntries(engine, *clubId, *uid, written, edit->roster);
      !mirrored) {
    return makeError(
        mirrored.error().code,
        "Membre mis à jour, mais sa fiche joueur n'a pas pu l'être : " + mirrored.error().message);
  }
  return Json{{"ok", true}};
}

Result<Json> updateMemberRole(Engine& engine, const MemberLookup& lookup, const Caller& caller,
                              const Json& body) {
  auto clubId = requestClubId(body);
  if (!clubId) return clubId.error();
  if (Status allowed = requireClubAdmin(lookup, caller, *clubId); !allowed) return allowed.error();
  auto uid = requestUserId(body, "userId");
  if (!uid) return uid.error();
  // The role is read as text of at most 10 characters and must be one of the three roles the
  // header lists.
  auto newRole = boundedText(body, "newRole", 10, "Rôle");
  if (!newRole) return newRole.error();
  if (*newRole != "player" && *newRole != "coach" && *newRole != "admin")
    return makeError(ErrorCode::kInvalidArgument, "Rôle invalide : player, coach ou admin.");
  const std::string member = memberPath(*clubId, *uid);
  const std::string index = indexPath(*uid, *clubId);
  const std::string club = "clubs/" + *clubId;
  auto committed = commitKeepingAnAdmin(
      engine, *clubId, *uid, {index},
      [&](const CurrentDocuments& current, std::int64_t now) -> Result<std::vector<Mutation>> {
        const auto& doc = current.at(member);
        if (!doc) return makeError(ErrorCode::kNotFound, kMemberMissing);
        const FieldChanges changes = roleChange(plainOf(doc), *newRole);
        std::vector<Mutation> writes = {
            {member, withChanges(doc->fields, changes, now), doc->createTime}};
        // The index entry is locked but optional: a member without one still gets the new role on
        // his member document.
        if (const auto& entry = current.at(index)) {
          Json fields = entry->fields;
          fields["role"] = toWire(*newRole);
          writes.push_back({index, std::move(fields), entry->createTime});
        }
        if (*newRole != "admin") dropListedAdmin(current, club, *uid, writes);
        return writes;
      });
  if (!committed) return committed.error();
  return Json{{"ok", true}, {"role", *newRole}};
}

Result<Json> removeMember(Engine& engine, const MemberLookup& lookup, const Caller& caller,
                          const Json& body) {
  auto clubId = requestClubId(body);
  if (!clubId) return clubId.error();
  if (Status allowed = requireClubAdmin(lookup, caller, *clubId); !allowed) return allowed.error();
  auto uid = requestUserId(body, "userId");
  if (!uid) return uid.error();
  const std::string member = memberPath(*clubId, *uid);
  const std::string index = indexPath(*uid, *clubId);
  const std::string club = "clubs/" + *clubId;
  auto committed = commitKeepingAnAdmin(
      engine, *clubId, *uid, {index},
      [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        // The member document and the index entry are deleted in the same commit, and the
        // listed-administrator entry is always dropped.
        if (!current.at(member)) return makeError(ErrorCode::kNotFound, kMemberMissing);
        std::vector<Mutation> writes = {{member, std::nullopt, 0}};
        if (current.at(index)) writes.push_back({index, std::nullopt, 0});
        dropListedAdmin(current, club, *uid, writes);
        return writes;
      });
  if (!committed) return committed.error();
  return Json{{"ok", true}};
}

}  // namespace

// The handlers hold `engine` by reference, so it must outlive the registry's calls. `lookup` and
// `nowMicros` are copied into the handlers. Only createTeam reads the clock; the other handlers
// take `now` from the commit.
void registerClubAdminFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                                std::function<std::int64_t()> nowMicros) {
  registry.registerFunction("createTeam",
                            [&engine, lookup, nowMicros](const Caller& caller, const Json& body) {
                              return createTeam(engine, lookup, nowMicros(), caller, body);
                            });
  registry.registerFunction("deleteTeam",
                            [&engine, lookup](const Caller& caller, const Json& body) {
                              return deleteTeam(engine, lookup, caller, body);
                            });
  registry.registerFunction("updateMember",
                            [&engine, lookup](const Caller& caller, const Json& body) {
                              return updateMember(engine, lookup, caller, body);
                            });
  registry.registerFunction("updateMemberRole",
                            [&engine, lookup](const Caller& caller, const Json& body) {
                              return updateMemberRole(engine, lookup, caller, body);
                            });
  registry.registerFunction("removeMember",
                            [&engine, lookup](const Caller& caller, const Json& body) {
                              return removeMember(engine, lookup, caller, body);
                            });
}

}  // namespace troka::cloud
