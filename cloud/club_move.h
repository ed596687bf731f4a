#pragma once
// Moving a club from this machine's own service (the desktop application's) to a club server:
// one job that signs in there, sends the club's files, then all its documents in one transfer
// the server commits whole (club_import_functions.h). This service's data is only read, so a
// move that fails at any step loses nothing, and a new attempt starts over.
//
// Functions, for this machine only (as createLocalClub) and for an administrator of the club:
//   moveClubToServer {clubId, server, code, email, password}
//     → {ok: true} once the job has started; FAILED_PRECONDITION while another move runs.
//   clubMoveStatus {}
//     → {state: "idle" | "running" | "done" | "failed", step: "signIn" | "files" | "documents",
//        filesDone, filesTotal, message (French, when failed), otherMembers: [{uid, email}]}
//       for the move the caller started.
// The password only signs in; it is neither kept nor logged. Thread-safe.

#include <memory>
#include <string>

#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"

namespace troka::cloud {

class Storage;

struct ClubMoveRequest {
  std::string clubId;
  std::string fromUid;    // the administrator's account here
  std::string serverUrl;  // "http(s)://host[:port]"
  std::string email;
  std::string password;
  std::string code;
};

class ClubMoves {
 public:
  // `storage` may be null (no files to move); `bucket` is where this service keeps them.
  ClubMoves(Engine& engine, Storage* storage, std::string bucket);
  ~ClubMoves();  // waits for a running move

  // Starts moving; kFailedPrecondition while a move runs.
  Status start(ClubMoveRequest request);
  // The state of the last move started by `uid`.
  Json status(const std::string& uid) const;

  // Registers moveClubToServer and clubMoveStatus; `lookup` tells who administers a club.
  void registerFunctions(FunctionRegistry& registry, MemberLookup lookup);

  struct State;  // the last move's progress, shared with the thread that runs it

 private:
  std::shared_ptr<State> state_;
  Engine& engine_;
  Storage* storage_;
  std::string bucket_;
};

}  // namespace troka::cloud
