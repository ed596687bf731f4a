#pragma once
// Serves the function registry at POST /functions/{name}: the plain form (JSON body in, JSON out,
// {"error": "…"} with an HTTP error status on failure) and the callable form ({"data": …} in,
// {"result": …} or {"error": {"status", "message"}} out), chosen by the body's shape.

#include "cloud/functions.h"
#include "cloud/http_util.h"
#include "net/http_server.h"

namespace troka::cloud {

void registerFunctionRoutes(net::HttpServer& server, FunctionRegistry& registry,
                            Authenticate authenticate);

}  // namespace troka::cloud
