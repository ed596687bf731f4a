// troka-desktop: the desktop shell of TROKA.
//   troka-desktop                         opens the window (needs a display)
//   troka-desktop --invoke NAME 'JSON'    runs one bridge command without a window and prints its
//                                         JSON answer (exit 0) or its error text (exit 1)

#include <cstring>
#include <iostream>
#include <string>

#include "shell/invoke.h"
#include "shell/window/desktop_app.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--invoke") == 0) {
    if (argc < 3 || argc > 4) {
      std::cerr << "Utilisation : troka-desktop --invoke COMMANDE ['ARGUMENTS-JSON']\n";
      return 2;
    }
    const auto answer = troka::shell::invokeOnce(argv[2], argc == 4 ? argv[3] : "{}");
    std::cout << answer.text << "\n";
    return answer.ok ? 0 : 1;
  }
  return troka::shell::runDesktop(argc, argv);
}
