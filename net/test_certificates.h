#pragma once
// Throwaway certificates for tests of HTTPS and WSS: a certificate authority of its own and one
// server certificate it signed, written as PEM files. Throws std::runtime_error when OpenSSL fails.

#include <filesystem>
#include <string>
#include <vector>

namespace troka::net {

struct TestCertificates {
  std::string caFile;    // the authority's certificate, to trust
  std::string certFile;  // the server's certificate
  std::string keyFile;   // the server's private key
};

// Writes ca.pem, server.pem and server-key.pem into `dir` (created when missing). The server's
// certificate names each of `names`: an IP address ("127.0.0.1") as such, anything else as a
// host name ("localhost").
TestCertificates writeTestCertificates(const std::filesystem::path& dir,
                                       const std::vector<std::string>& names);

}  // namespace troka::net
