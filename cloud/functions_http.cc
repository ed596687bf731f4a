/*
 * Binds the function registry to HTTP. The request body is parsed first, and its shape picks the
 * reply format. The caller is then authenticated and the handler found by the last path part. The
 * handler runs inside a try block so that an exception becomes an internal error and does not
 * escape to the server. Every failure goes through one lambda, so both forms report errors the
 * same way.
 */
#include "cloud/functions_http.h"

#include "base/log.h"
#include "wire/error_codes.h"

namespace troka::cloud {

void registerFunctionRoutes(net::HttpServer& server, FunctionRegistry& registry,
                            Authenticate authenticate) {
  server.route(
      "POST", "/functions/",
      [&registry, authenticate](const net::HttpRequest& request, net::Respond respond) {
        // The function name is everything after "/functions/"; an unknown name is answered with
        // kNotFound below.
        const std::string name = request.path.substr(std::string("/functions/").size());
        auto body = parseJsonBody(request.body);
        // Only an object whose single key is "data" is treated as callable; {"data":…, "x":1} is
        // handled as a plain body.
        const bool callable =
            body && body->is_object() && body->size() == 1 && body->contains("data");
        auto fail = [&](const Error& error) {
          if (callable) {
            return jsonResponse(
                apiHttpStatus(error.code),
                {{"error", {{"status", apiStatusName(error.code)}, {"message", error.message}}}});
          }
          return jsonResponse(apiHttpStatus(error.code), {{"error", error.message}});
        };
        // The body is parsed before authentication, so a malformed or too-deep body gets 400 even
        // without a token.
        if (!body) return respond(fail(body.error()));
        auto caller = authenticate(request);
        if (!caller) return respond(fail(caller.error()));
        // The address always comes from the connection, overwriting anything the authenticator
        // set.
        caller->remoteAddress = request.remoteAddress;
        auto handler = registry.find(name);
        if (!handler)
          return respond(fail(makeError(ErrorCode::kNotFound, "Unknown function " + name + ".")));
        // Starts as an internal error so that a handler that throws leaves result failed, and the
        // client sees "INTERNAL" rather than the exception text.
        Result<Json> result = makeError(ErrorCode::kInternal, "INTERNAL");
        try {
          result = (*handler)(*caller, callable ? (*body)["data"] : *body);
        } catch (const std::exception& e) {
          // The exception text goes only to the log, so internal details are not sent to the
          // caller.
          log::error("functions", name + " failed: " + e.what());
        }
        if (!result) return respond(fail(result.error()));
        respond(jsonResponse(200, callable ? Json{{"result", *result}} : *result));
      });
}

}  // namespace troka::cloud
