/*
 * Runs the command that issues a one-time import code for a club administrator's e-mail address.
 * An empty address is refused before any store is opened. The operator store is opened, the code
 * is created with the current time through createImportCode, the store is closed, and then the
 * code and its expiry date are printed. The function returns 0 on success and 1 on any refusal or
 * failure.
 */
#include "cloud/club_import_code.h"

#include "cloud/club_create.h"
#include "cloud/club_import_functions.h"

namespace troka::cloud {

int runClubImportCode(const ImportCodeOptions& options, std::ostream& out, std::ostream& err) {
  if (options.email.empty()) {
    err << "L'adresse e-mail de l'administrateur du club est requise (--email).\n";
    return 1;
  }
  auto engine = openOperatorStore(options.dataDir, options.databaseUrl);
  if (!engine) {
    err << engine.error().message << "\n";
    return 1;
  }
  // The engine is closed before the result is checked, so both outcomes leave the store closed.
  auto created = createImportCode(**engine, options.email, systemMicros());
  (*engine)->close();
  if (!created) {
    err << created.error().message << "\n";
    return 1;
  }
  out << "Code d'import pour " << created->email << ", à usage unique, valable jusqu'au "
      << created->expiresAt.substr(0, 10) << " (UTC) :\n"
      << "  " << created->code << "\n"
      << "Dans TROKA Desktop, Réglages › Déplacer le club vers un serveur : donnez l'adresse de ce "
         "serveur, ce code, et connectez-vous avec cette adresse e-mail.\n";
  return 0;
}

}  // namespace troka::cloud
