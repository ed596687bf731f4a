/*
 * Creates a club, its team and a one-time administrator invitation in a single engine commit, and
 * runs the command that does so from the operator's side. runClubCreate checks the request first,
 * opens the store through openOperatorStore, and calls createClub with the current time. It closes
 * the engine and prints the invitation link or the error. createClub prepares every document and
 * the invitation fields before the commit, so the commit callback only decides whether to write
 * them.
 */
#include "cloud/club_create.h"

#include <filesystem>

#include "cloud/invite_functions.h"
#include "cloud/invites.h"

namespace troka::cloud {

Result<CreatedClub> createClub(Engine& engine, const NewClub& request,
                               const std::set<std::string>& reservedIds, std::int64_t nowMicros) {
  auto club = checkNewClub(request, reservedIds);
  if (!club) return club.error();
  const std::vector<PlainDocument> documents = newClubDocuments(*club);
  CreatedClub created{*club, newInviteToken(), ""};
  const Json invite = {{"email", club->adminEmail}, {"role", "admin"}, {"used", false}};
  const Json inviteFields = storedInviteFields(invite, nowMicros, "");
  // The expiry is read back from the fields that will be stored, so the date printed later is the
  // one written.
  created.expiresAt = inviteFields["expiresAt"]["timestampValue"];
  const std::string invite_path = invitePath(club->clubId, created.token);

  // The commit is given every path it will write, with the invitation first, and the callback sees
  // their current state by those paths.
  std::vector<std::string> paths = {invite_path};
  for (const PlainDocument& d : documents) paths.push_back(d.path);
  auto committed = engine.commit(
      paths, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        // The first document from newClubDocuments is the one whose presence means the club is
        // taken. Returning an error here refuses the whole batch, so neither the team nor the
        // invitation is written.
        if (current.at(documents.front().path)) {
          return makeError(ErrorCode::kAlreadyExists,
                           "Le club « " + club->clubId +
                               " » existe déjà. Choisissez un autre identifiant, ou invitez un "
                               "administrateur depuis l'application.");
        }
        std::vector<Mutation> writes;
        for (const PlainDocument& d : documents)
          writes.push_back({d.path, toWireFields(d.fields), 0});
        writes.push_back({invite_path, inviteFields, 0});
        return writes;
      });
  if (!committed) return committed.error();
  return created;
}

Result<std::unique_ptr<Engine>> openOperatorStore(const std::string& dataDir,
                                                  const std::string& databaseUrl) {
  // Starts as an error so the variable holds a value before either branch assigns the opened
  // engine.
  Result<std::unique_ptr<Engine>> engine = makeError(ErrorCode::kInternal, "");
  if (!databaseUrl.empty()) {
    engine = openPostgresEngine(databaseUrl);
  } else {
    const std::filesystem::path store = std::filesystem::path(dataDir) / "cloud";
    std::error_code ec;
    // The error_code overload reports failure through `ec` instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(store, ec);
    if (ec) {
      return makeError(ErrorCode::kUnavailable,
                       "Impossible de créer le dossier " + store.string() + " : " + ec.message());
    }
    engine = openSqliteEngine(store.string());
  }
  if (!engine) {
    // The engine's error code is kept, and only the message gets the French prefix.
    return makeError(engine.error().code,
                     "Base de données inaccessible : " + engine.error().message);
  }
  return engine;
}

int runClubCreate(const ClubCommandOptions& options, std::ostream& out, std::ostream& err) {
  // Check before opening (and maybe creating) a store.
  if (auto checked = checkNewClub(options.club, options.reservedIds); !checked) {
    err << checked.error().message << "\n";
    return 1;
  }
  auto engine = openOperatorStore(options.dataDir, options.databaseUrl);
  if (!engine) {
    err << engine.error().message << "\n";
    return 1;
  }
  // The store is closed right after this call, whatever its result, so every return path below
  // runs with the engine already closed.
  auto created = createClub(**engine, options.club, options.reservedIds, systemMicros());
  (*engine)->close();
  if (!created) {
    err << created.error().message << "\n";
    return 1;
  }
  const NewClub& club = created->club;
  // `expiresAt.substr(0, 10)` keeps the first ten characters of the timestamp text, which is its
  // date part.
  out << "Club « " << club.name << " » créé (identifiant " << club.clubId << "), équipe « "
      << club.teamName << " » (" << club.teamId << ").\n"
      << "Invitation administrateur pour " << club.adminEmail << ", à usage unique, valable "
      << "jusqu'au " << created->expiresAt.substr(0, 10) << " (UTC) :\n"
      << "  Lien  : " << invitationLink(options.baseUrl, created->token, club.clubId) << "\n"
      << "  Jeton : " << created->token << "\n"
      << "Ouvrez le lien, créez le compte avec cette adresse e-mail : il sera administrateur du "
         "club.\n";
  return 0;
}

}  // namespace troka::cloud
