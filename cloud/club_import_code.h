#pragma once
// `troka club import-code`: the operator's consent to a club coming to this service from the one
// it was created on (the desktop application of its administrator), as a one-use code valid seven
// days for that administrator's e-mail address (club_import_functions.h). Written straight into a
// data folder's store, as troka club create does.
//
//   troka club import-code --email <email> [--data <dir> | --db postgresql://…]
//
// Prints the code and its expiry; every message is in French.

#include <ostream>
#include <string>

namespace troka::cloud {

struct ImportCodeOptions {
  std::string email;
  std::string dataDir;
  std::string databaseUrl;
};

// Runs the command; answers the process exit code (0 done, 1 refused or failed).
int runClubImportCode(const ImportCodeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace troka::cloud
