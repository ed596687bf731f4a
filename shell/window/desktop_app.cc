#include "shell/window/desktop_app.h"

#include <iostream>

namespace troka::shell {

int runDesktop(int argc, char** argv) {
  std::cerr << "erreur au lancement de TROKA Desktop\n";
  return 1;
}

}  // namespace troka::shell
