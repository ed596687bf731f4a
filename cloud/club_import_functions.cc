/*
 * Serves the two calls that bring a club onto this service with an operator-issued import code,
 * and creates those codes. Both calls start with checkRequest, which checks the caller, the code
 * and whether the club id is free. importClubFile then stores one base64-decoded file, while
 * importClub rewrites the club's documents and commits them together with the member record, the
 * club index and the used mark on the code. The code is checked again inside that commit, so that
 * two concurrent imports cannot both consume it. Only the SHA-256 of a code is stored, as the
 * document key.
 */
#include "cloud/club_import_functions.h"

#include "base/base64.h"
#include "base/log.h"
#include "cloud/club_import.h"
#include "cloud/email_address.h"
#include "cloud/invites.h"
#include "cloud/storage.h"
#include "cloud/tokens.h"
#include "wire/document_path.h"
#include "wire/plain_fields.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

// Shared by unknown, malformed, used and invalid codes, so a caller cannot tell whether a code
// ever existed.
constexpr char kCodeInvalid[] = "Code d'import invalide ou déjà utilisé.";

// The message tells the caller that nothing was moved and leaves the decision to the operator,
// since the id is taken on this server.
Error clubAlreadyHere(const std::string& clubId) {
  return makeError(ErrorCode::kAlreadyExists,
                   "Ce serveur a déjà un club « " + clubId +
                       " » : rien n'a été déplacé. Si c'est le vôtre, utilisez-le tel qu'il est ; "
                       "sinon, voyez avec l'exploitant du serveur.");
}

// Whether the code stored as `stored` lets `caller` import now.
Status checkCode(const std::optional<Document>& stored, const Caller& caller, std::int64_t now) {
  // A missing code document gets the same answer as a used one.
  if (!stored) return makeError(ErrorCode::kNotFound, kCodeInvalid);
  const Json fields = fromWireFields(stored->fields);
  switch (inviteState(fields, now)) {
    case InviteState::kValid:
      break;
    case InviteState::kExpired:
      return makeError(ErrorCode::kFailedPrecondition,
                       "Ce code d'import a expiré. Demandez-en un nouveau à l'exploitant du "
                       "serveur.");
    case InviteState::kUsed:
    case InviteState::kInvalid:
      return makeError(ErrorCode::kNotFound, kCodeInvalid);
  }
  if (lowerEmail(fields.value("email", "")) != lowerEmail(caller.email)) {
    return makeError(ErrorCode::kPermissionDenied,
                     "Ce code d'import est destiné à une autre adresse e-mail.");
  }
  return Status::Ok();
}

// The checks every import call starts with: a signed-in caller, a usable code, a club id that is
// free on this service.
Status checkRequest(Engine& engine, const Caller& caller, const std::string& code,
                    const std::string& clubId, std::int64_t now) {
  // An empty uid means no one is signed in. This is checked before the code is looked up, so an
  // anonymous call never touches the store.
  if (caller.uid.empty()) {
    return makeError(ErrorCode::kUnauthenticated,
                     "Connectez-vous sur ce serveur pour y déplacer votre club.");
  }
  // An empty code or one over 200 characters is refused before it is hashed and looked up.
  if (code.empty() || code.size() > 200) return makeError(ErrorCode::kNotFound, kCodeInvalid);
  auto stored = engine.get(importCodePath(code));
  if (!stored) return stored.error();
  if (auto usable = checkCode(*stored, caller, now); !usable) return usable;
  // Prefixing "clubs/" lets the document path rules decide which ids are acceptable, so an id
  // containing "/" or another character invalid in a path is refused here.
  if (clubId.empty() || !checkDocumentPath("clubs/" + clubId).ok()) {
    return makeError(ErrorCode::kInvalidArgument, "Identifiant de club invalide.");
  }
  auto club = engine.get("clubs/" + clubId);
  if (!club) return club.error();
  auto inside = engine.listDescendants("clubs/" + clubId);
  if (!inside) return inside.error();
  // The id counts as taken when the club document exists or when anything at all lies below it,
  // even without that document.
  if (*club || !inside->empty()) return clubAlreadyHere(clubId);
  return Status::Ok();
}

Result<Json> importClubFile(Engine& engine, Storage* storage, const ClubImportSettings& settings,
                            const Caller& caller, const Json& body, std::int64_t now) {
  const std::string clubId = textField(body, "clubId");
  if (auto ok = checkRequest(engine, caller, textField(body, "code"), clubId, now); !ok)
    return ok.error();
  if (!storage) {
    return makeError(ErrorCode::kUnavailable,
                     "Ce serveur n'a pas de dossier de fichiers : les photos et logos ne peuvent "
                     "pas y être déplacés.");
  }
  const std::string path = textField(body, "path");
  // The object path must be valid and must name this very club, so a code for one club cannot
  // write files into another.
  if (auto checked = checkObjectPath(path); !checked) return checked.error();
  if (clubOfObjectPath(path) != clubId) {
    return makeError(ErrorCode::kInvalidArgument,
                     "Fichier hors du club « " + clubId + " » : « " + path + " ».");
  }
  const std::string encoded = textField(body, "data");
  // This is the longest base64 text a 16 MiB file can have: 16777216 / 3 = 5592405, plus one gives
  // 5592406, and times four gives 22369624 characters. Longer text is refused before decoding.
  if (encoded.size() > (kMaxImportedFileBytes / 3 + 1) * 4) {
    return makeError(ErrorCode::kInvalidArgument, "Fichier trop volumineux : « " + path + " ».");
  }
  auto bytes = base64Decode(encoded);
  if (!bytes) return makeError(ErrorCode::kInvalidArgument, "Fichier illisible : « " + path + " ».");
  // The club has no members here yet: the file is written with the operator's consent the code
  // carries, and belongs to the caller. The club's quota applies all the same.
  Caller importer = caller;
  // The caller is not yet a member of the club on this service, so the write goes through as an
  // administrator. It still counts against the club's quota.
  importer.admin = true;
  auto stored = storage->put(importer, settings.bucket, path, *bytes);
  if (!stored) return stored.error();
  return Json{{"ok", true},
              {"path", path},
              {"bucket", settings.bucket},
              {"downloadToken", stored->downloadToken}};
}

Result<Json> importClub(Engine& engine, const ClubImportSettings& settings, const Caller& caller,
                        const Json& body, std::int64_t now) {
  const std::string clubId = textField(body, "clubId");
  const std::string code = textField(body, "code");
  if (auto ok = checkRequest(engine, caller, code, clubId, now); !ok) return ok.error();
  // checkImportedDocuments refuses paths outside the club, duplicates, a missing club document,
  // malformed values and any document over maxDocumentBytes.
  auto documents =
      checkImportedDocuments(clubId, body.value("documents", Json()), settings.maxDocumentBytes);
  if (!documents) return documents.error();
  const std::string fromUid = textField(body, "fromUid");
  // The other members are gathered before fromUid is replaced, so that only the caller's account
  // is excluded.
  const std::vector<ImportedMember> others = otherMembers(*documents, clubId, fromUid);
  replaceAccountId(*documents, fromUid, caller.uid);

  // The caller is the club's administrator here, as club creation and its invitation make him.
  const std::string member = "clubs/" + clubId + "/users/" + caller.uid;
  const std::string index = "user_clubs/" + caller.uid + "/clubs/" + clubId;
  const std::string codePath = importCodePath(code);
  bool hasMember = false;
  // If the caller's member document came with the club, it is forced to role "admin" with the
  // caller's lowercased address.
  for (ImportedDocument& document : *documents) {
    if (document.path != member) continue;
    hasMember = true;
    document.fields["role"] = toWire("admin");
    document.fields["email"] = toWire(lowerEmail(caller.email));
  }
  // Otherwise the member document is added, so the caller always ends up administrator. The
  // reply's document count includes it.
  if (!hasMember) {
    documents->push_back(
        {member, toWireFields({{"email", lowerEmail(caller.email)}, {"role", "admin"}})});
  }
  // The commit covers the code, the index and every document path, so the engine can hand the
  // current state of each to the decision below.
  std::vector<std::string> paths = {codePath, index};
  for (const ImportedDocument& document : *documents) paths.push_back(document.path);

  auto committed = engine.commit(
      paths, [&](const CurrentDocuments& current,
                 std::int64_t commitTime) -> Result<std::vector<Mutation>> {
        // The code is checked again on the state read in the commit: a concurrent import that used
        // the code first makes this one fail with nothing written.
        if (auto usable = checkCode(current.at(codePath), caller, now); !usable)
          return usable.error();
        for (const ImportedDocument& document : *documents) {
          // Any imported document that appeared since checkRequest aborts the whole commit.
          if (current.at(document.path)) return clubAlreadyHere(clubId);
        }
        std::vector<Mutation> writes;
        writes.reserve(documents->size() + 2);
        for (const ImportedDocument& document : *documents)
          writes.push_back({document.path, document.fields, 0});
        Json indexFields = toWireFields({{"role", "admin"}});
        indexFields["joinedAt"] = timestampField(commitTime);
        writes.push_back({index, std::move(indexFields), 0});
        // The used mark keeps the stored fields and adds who used the code, when, and for which
        // club, all stamped with the commit's own time.
        Json used = current.at(codePath)->fields;
        used["used"] = toWire(true);
        used["usedBy"] = toWire(caller.uid);
        used["usedAt"] = timestampField(commitTime);
        used["clubId"] = toWire(clubId);
        writes.push_back({codePath, std::move(used), current.at(codePath)->createTime});
        return writes;
      });
  if (!committed) return committed.error();
  log::info("import", "club " + clubId + " imported (" + std::to_string(documents->size()) +
                          " documents)");
  Json reply = {{"ok", true},
                {"clubId", clubId},
                {"documents", documents->size()},
                {"otherMembers", Json::array()}};
  for (const ImportedMember& other : others)
    reply["otherMembers"].push_back({{"uid", other.uid}, {"email", other.email}});
  return reply;
}

}  // namespace

// The plain code never reaches the store: the stored key is its SHA-256 hex digest.
std::string importCodePath(const std::string& code) {
  return "__club_imports__/" + sha256Hex(code);
}

Result<ImportCode> createImportCode(Engine& engine, const std::string& email,
                                    std::int64_t nowMicros) {
  // The address is lowercased before it is validated and stored, so the comparison in checkCode
  // works on both sides.
  const std::string address = lowerEmail(email);
  if (!validEmail(address)) {
    return makeError(ErrorCode::kInvalidArgument,
                     "Adresse e-mail invalide : « " + email + " » (--email).");
  }
  ImportCode created{newInviteToken(), address, ""};
  // Stored like an administrator's invitation, so it expires and is used up the same way.
  const Json fields =
      storedInviteFields({{"email", address}, {"role", "admin"}, {"used", false}}, nowMicros, "");
  // The expiry shown to the operator is read back from the stored fields, so it is the same value
  // checkCode will later compare against.
  created.expiresAt = fields["expiresAt"]["timestampValue"];
  const std::string path = importCodePath(created.code);
  // The decision ignores the current document and writes unconditionally.
  auto committed = engine.commit({path}, [&](const CurrentDocuments&, std::int64_t) {
    return Result<std::vector<Mutation>>(std::vector<Mutation>{{path, fields, 0}});
  });
  if (!committed) return committed.error();
  return created;
}

// engine is captured by reference, so it must outlive the registry's use of these functions.
// settings are copied, and the clock is read on each call.
void registerClubImportFunctions(FunctionRegistry& registry, Engine& engine, Storage* storage,
                                 ClubImportSettings settings, Clock now) {
  registry.registerFunction("importClubFile", [&engine, storage, settings, now](
                                                  const Caller& caller, const Json& body) {
    return importClubFile(engine, storage, settings, caller, body, now());
  });
  registry.registerFunction("importClub", [&engine, settings, now](const Caller& caller,
                                                                   const Json& body) {
    return importClub(engine, settings, caller, body, now());
  });
}

}  // namespace troka::cloud
