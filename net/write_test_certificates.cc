// write_test_certificates DIR NAME… : a throwaway authority and a server certificate for NAME…
// in DIR (ca.pem, server.pem, server-key.pem), for the browser tests over HTTPS.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "net/test_certificates.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: write_test_certificates DIR NAME...\n";
    return 2;
  }
  try {
    troka::net::writeTestCertificates(argv[1], std::vector<std::string>(argv + 2, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
