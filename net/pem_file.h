#pragma once
// PEM files an administrator names (a server's certificate and key, a club's certificate
// authority), read whole before OpenSSL parses them.

#include <string>

#include "base/result.h"

namespace troka::net {

// The file's text. kInvalidArgument with the reason in French when it is missing, is not a
// regular file, cannot be read or is larger than any certificate chain or key (1 MiB).
Result<std::string> readPemFile(const std::string& path);

}  // namespace troka::net
