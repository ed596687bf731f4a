#pragma once
// Routes the identity API to Accounts:
//   POST /identitytoolkit.googleapis.com/v1/accounts:{signUp|signInWithPassword|sendOobCode|
//        resetPassword|update|delete|lookup}
//   POST /securetoken.googleapis.com/v1/token   (form-encoded or JSON refresh grant)
//   GET  /securetoken.googleapis.com/v1/jwks    the identity tokens' public keys

#include "cloud/accounts.h"
#include "cloud/http_util.h"
#include "net/http_server.h"

namespace troka::cloud {

void registerAccountRoutes(net::HttpServer& server, Accounts& accounts, TokenSigner& signer,
                           Authenticate authenticate);

}  // namespace troka::cloud
