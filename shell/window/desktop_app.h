#pragma once
// The desktop shell with its window: builds the services, opens the window "main" on the entry
// page, hosts the application core and starts the update check. Returns the process's exit code;
// when the platform cannot start it prints "erreur au lancement de TROKA Desktop" and fails.

namespace troka::shell {

int runDesktop(int argc, char** argv);

}  // namespace troka::shell
