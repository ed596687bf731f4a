#pragma once
// `troka club create`: a new club, its first team and a one-time invitation for its first
// administrator, written in one commit straight into a data folder's store (SQLite under
// {data}/cloud, safe beside a running troka serve on that folder) or into PostgreSQL.
//
//   troka club create --id <clubId> --name <name> --admin-email <email>
//                     [--team <teamId>] [--team-name <name>] [--data <dir> | --db postgresql://…]
//                     [--base-url http://127.0.0.1:8080/]
//
// Prints the invitation link (<base-url>?invite=<token>&club=<clubId>) and the token. Nothing is
// written when the club already exists or a field is wrong; every message is in French.

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/new_club.h"

namespace troka::cloud {

struct CreatedClub {
  NewClub club;
  std::string token;      // the administrator's invitation
  std::string expiresAt;  // its expiry, as a timestamp text
};

// Checks `request` and writes the club, its team and the invitation (role "admin") at once.
// kAlreadyExists when the club exists; kInvalidArgument for a bad field (French messages).
Result<CreatedClub> createClub(Engine& engine, const NewClub& request,
                               const std::set<std::string>& reservedIds, std::int64_t nowMicros);

struct ClubCommandOptions {
  NewClub club;
  std::string dataDir;      // the troka serve data folder: the store is {dataDir}/cloud
  std::string databaseUrl;  // postgresql://… instead of the data folder
  std::string baseUrl = "http://127.0.0.1:8080/";
  std::set<std::string> reservedIds;
};

// The store of a data folder ({dataDir}/cloud, created when missing) or PostgreSQL at
// `databaseUrl` when set, for the operator's commands. kUnavailable with a French message.
Result<std::unique_ptr<Engine>> openOperatorStore(const std::string& dataDir,
                                                  const std::string& databaseUrl);

// Runs the command; answers the process exit code (0 done, 1 refused or failed).
int runClubCreate(const ClubCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace troka::cloud
