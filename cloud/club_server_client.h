#pragma once
// The few calls a club move makes to the TROKA service it goes to, as one account of that
// service: sign-in (creating the account when the service has none for the address) and server
// functions. Blocking: for a worker thread, never the network thread. Not thread-safe.

#include <string>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

class ClubServerClient {
 public:
  // `baseUrl` is "http(s)://host[:port]".
  explicit ClubServerClient(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

  // Signs `email` in, or signs it up when the service does not know it. Every failure is a
  // French message: a refused password, a weak one, too many attempts, a service that cannot be
  // reached or whose certificate is refused.
  Status signIn(const std::string& email, const std::string& password);

  // Calls the server function `name` as the signed-in account; its French error message on
  // failure, kUnavailable when the service cannot be reached.
  Result<Json> call(const std::string& name, const Json& body);

 private:
  Result<Json> post(const std::string& target, const Json& body, bool withToken);

  std::string baseUrl_;
  std::string idToken_;
};

}  // namespace troka::cloud
