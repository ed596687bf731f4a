#include "cloud/club_move.h"

#include <mutex>
#include <thread>

#include "base/base64.h"
#include "base/log.h"
#include "cloud/club_import.h"
#include "cloud/club_import_functions.h"
#include "cloud/club_server_client.h"
#include "cloud/http_util.h"
#include "cloud/local_club.h"
#include "cloud/storage.h"
#include "net/http_client.h"
#include "net/http_types.h"
#include "wire/plain_fields.h"

namespace troka::cloud {

// Holds the state shared between the request threads and the move's worker. mutex guards every
// member, progress is what clubMoveStatus returns, and running is true from start until the worker
// records its outcome.
struct ClubMoves::State {
  mutable std::mutex mutex;
  std::string uid;  // who started the last move
  Json progress = {{"state", "idle"}};
  std::thread worker;
  bool running = false;

  // Each progress change is applied under the mutex, so a status read never sees a half-updated
  // object.
  void update(const std::function<void(Json&)>& change) {
    std::lock_guard lock(mutex);
    change(progress);
  }
};

namespace {

// The club's documents as this service holds them: the club document and everything below it.
Result<std::vector<ImportedDocument>> clubDocuments(Engine& engine, const std::string& clubId) {
  // A missing club document makes the move fail before anything is sent. The club document is
  // listed first, followed by its descendants.
  auto club = engine.get("clubs/" + clubId);
  if (!club) return club.error();
  if (!*club) return makeError(ErrorCode::kNotFound, "Club introuvable sur cet ordinateur.");
  auto inside = engine.listDescendants("clubs/" + clubId);
  if (!inside) return inside.error();
  std::vector<ImportedDocument> documents = {{"clubs/" + clubId, (*club)->fields}};
  for (const Document& document : *inside) documents.push_back({document.path, document.fields});
  return documents;
}

// Sends the club's files; answers the new download address of each, by its old token.
Result<std::map<std::string, std::string>> moveFiles(ClubServerClient& server, Storage& storage,
                                                     const ClubMoveRequest& request,
                                                     const std::string& bucket,
                                                     ClubMoves::State& state) {
  // Every stored object of the club is read, and those in another bucket are skipped.
  auto objects = storage.clubObjects(request.clubId);
  if (!objects) return objects.error();
  state.update([&](Json& p) {
    p["step"] = "files";
    p["filesTotal"] = objects->size();
  });
  Caller self;
  // The local read needs no membership, since this service's own job reads the file.
  self.admin = true;
  std::map<std::string, std::string> moved;
  for (const StoredObject& object : *objects) {
    if (object.bucket != bucket) continue;
    // Files over 16 MiB are refused before they are read, because the server would refuse their
    // base64 text anyway.
    if (object.size > static_cast<std::int64_t>(kMaxImportedFileBytes)) {
      return makeError(ErrorCode::kInvalidArgument,
                       "Le fichier « " + object.path +
                           " » est trop volumineux pour être déplacé (16 Mo au plus). "
                           "Supprimez-le ou réduisez-le, puis réessayez.");
    }
    auto bytes = storage.read(self, object.bucket, object.path, "");
    if (!bytes) return bytes.error();
    auto reply = server.call("importClubFile", {{"code", request.code},
                                                {"clubId", request.clubId},
                                                {"path", object.path},
                                                {"data", base64Encode(bytes->second)}});
    if (!reply) return reply.error();
    // Each new address is keyed by the old download token, so replaceDownloadUrls can find the old
    // addresses in the documents. The bucket falls back to the local one if the reply names none.
    moved[object.downloadToken] = request.serverUrl + "/v0/b/" + reply->value("bucket", bucket) +
                                  "/o/" + net::percentEncode(object.path) +
                                  "?alt=media&token=" + reply->value("downloadToken", "");
    state.update([](Json& p) { p["filesDone"] = p.value("filesDone", 0) + 1; });
  }
  return moved;
}

Status runMove(Engine& engine, Storage* storage, const std::string& bucket,
               ClubMoveRequest request, ClubMoves::State& state) {
  state.update([](Json& p) { p["step"] = "signIn"; });
  ClubServerClient server(request.serverUrl);
  // The password is cleared right after the sign-in attempt, whatever its outcome, so it is not
  // held during the rest of the transfer.
  const Status signedIn = server.signIn(request.email, request.password);
  request.password.clear();
  if (!signedIn) return signedIn;

  auto documents = clubDocuments(engine, request.clubId);
  if (!documents) return documents.error();
  // Files go before documents, so the documents carry the new addresses. Without storage the
  // addresses stay as they are.
  if (storage) {
    auto moved = moveFiles(server, *storage, request, bucket, state);
    if (!moved) return moved.error();
    replaceDownloadUrls(*documents, *moved);
  }

  state.update([](Json& p) { p["step"] = "documents"; });
  Json body = {{"code", request.code},
               {"clubId", request.clubId},
               {"fromUid", request.fromUid},
               {"documents", Json::array()}};
  // The fields are moved into the body, which leaves the documents vector emptied of fields after
  // this loop.
  for (ImportedDocument& document : *documents) {
    body["documents"].push_back({{"path", document.path}, {"fields", std::move(document.fields)}});
  }
  // The server reads no larger request; say so before sending it.
  if (body.dump().size() > kMaxJsonBodyBytes - 4096) {
    // A 4096-byte margin is kept under the server's limit. The message gives the limit in MiB by
    // shifting it right by 20 bits.
    return makeError(ErrorCode::kInvalidArgument,
                     "Le club a trop de données pour être déplacé en une fois (" +
                         std::to_string(kMaxJsonBodyBytes >> 20) + " Mo de documents au plus).");
  }
  auto imported = server.call("importClub", body);
  if (!imported) return imported.error();
  // The members who do not move are kept in the progress, so the desktop can show whom to invite
  // again.
  state.update([&](Json& p) { p["otherMembers"] = imported->value("otherMembers", Json::array()); });
  return Status::Ok();
}

}  // namespace

ClubMoves::ClubMoves(Engine& engine, Storage* storage, std::string bucket)
    : state_(std::make_shared<State>()), engine_(engine), storage_(storage),
      bucket_(std::move(bucket)) {}

// Joining here keeps the worker from running on a destroyed ClubMoves, since it uses this object's
// members.
ClubMoves::~ClubMoves() {
  if (state_->worker.joinable()) state_->worker.join();
}

Status ClubMoves::start(ClubMoveRequest request) {
  // The lock is held for the whole start, so two concurrent calls cannot both pass the running
  // check.
  std::lock_guard lock(state_->mutex);
  if (state_->running) {
    return makeError(ErrorCode::kFailedPrecondition, "Un déplacement du club est déjà en cours.");
  }
  // Joining while holding the mutex cannot deadlock: running is false only after the worker has
  // left its last locked section.
  if (state_->worker.joinable()) state_->worker.join();
  state_->running = true;
  // The move belongs to the account that asked for it. Only that uid sees its progress in status.
  state_->uid = request.fromUid;
  state_->progress = {{"state", "running"}, {"step", "signIn"}, {"filesDone", 0},
                      {"filesTotal", 0},    {"clubId", request.clubId},
                      {"server", request.serverUrl}};
  // The request, password included, is moved into the worker. The club id and server address are
  // copied first because runMove consumes the request.
  state_->worker = std::thread([this, request = std::move(request)]() mutable {
    const std::string clubId = request.clubId, server = request.serverUrl;
    const Status moved = runMove(engine_, storage_, bucket_, std::move(request), *state_);
    if (moved) {
      log::info("move", "club " + clubId + " moved to " + server);
    } else {
      log::warn("move", "club " + clubId + " not moved to " + server + ": " +
                            moved.error().message);
    }
    // The outcome is recorded under the mutex together with running = false, so a status read sees
    // either "running" or the final state.
    std::lock_guard done(state_->mutex);
    state_->running = false;
    state_->progress["state"] = moved ? "done" : "failed";
    if (!moved) state_->progress["message"] = moved.error().message;
  });
  return Status::Ok();
}

Json ClubMoves::status(const std::string& uid) const {
  std::lock_guard lock(state_->mutex);
  // Anyone but the starter of the last move gets "idle", even while a move runs.
  if (uid != state_->uid) return {{"state", "idle"}};
  return state_->progress;
}

void ClubMoves::registerFunctions(FunctionRegistry& registry, MemberLookup lookup) {
  // Who may move: an administrator of the club, on this machine.
  const auto refusal = [](const Caller& caller) -> std::optional<Error> {
    // The source address is checked before the sign-in, so a remote caller is refused whether
    // signed in or not.
    if (!isLoopbackAddress(caller.remoteAddress)) {
      return makeError(ErrorCode::kPermissionDenied,
                       "Déplacement de club réservé à l'application de bureau.");
    }
    if (caller.uid.empty()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
    return std::nullopt;
  };
  registry.registerFunction(
      "moveClubToServer",
      [this, lookup, refusal](const Caller& caller, const Json& body) -> Result<Json> {
        if (auto refused = refusal(caller)) return *refused;
        ClubMoveRequest request{textField(body, "clubId"), caller.uid, textField(body, "server"),
                                textField(body, "email"),  textField(body, "password"),
                                textField(body, "code")};
        // lookup decides club administration from the caller's uid here. An empty club id is
        // refused with the same message.
        if (request.clubId.empty() || !lookup(request.clubId, caller.uid).clubAdmin()) {
          return makeError(ErrorCode::kPermissionDenied,
                           "Seul un administrateur du club peut le déplacer.");
        }
        // Only an http or https address with no path beyond "/" is accepted, since the file
        // addresses are built by appending to it.
        auto address = net::parseUrl(request.serverUrl);
        if (!address || address->target != "/" ||
            (request.serverUrl.rfind("http://", 0) != 0 &&
             request.serverUrl.rfind("https://", 0) != 0)) {
          return makeError(ErrorCode::kInvalidArgument, "Adresse du serveur invalide.");
        }
        // The code, address and password are required up front, because the worker cannot ask for
        // them later.
        if (request.code.empty() || request.email.empty() || request.password.empty()) {
          return makeError(ErrorCode::kInvalidArgument,
                           "Donnez le code d'import, l'adresse e-mail et le mot de passe.");
        }
        if (auto started = start(std::move(request)); !started) return started.error();
        return Json{{"ok", true}};
      });
  registry.registerFunction("clubMoveStatus",
                            [this, refusal](const Caller& caller, const Json&) -> Result<Json> {
                              if (auto refused = refusal(caller)) return *refused;
                              return status(caller.uid);
                            });
}

}  // namespace troka::cloud
