/*
 * Exposes Accounts over HTTP under the identity API's paths: one route for the accounts:
 * operations, one for the refresh-token grant and one for the signing keys. Each handler parses
 * the body, resolves the caller where needed, calls one Accounts method and turns its
 * AccountResult into a JSON reply through reply.
 */
#include "cloud/accounts_http.h"

namespace troka::cloud {
namespace {

// An error becomes the API's error envelope, with code and message repeated in a one-entry errors
// array; a success answers 200 with the Json as it is.
net::HttpResponse reply(const AccountResult& result) {
  if (const auto* error = std::get_if<AccountError>(&result)) {
    return jsonResponse(error->status, {{"error",
                                         {{"code", error->status},
                                          {"message", error->message},
                                          {"errors", Json::array({{{"message", error->message},
                                                                   {"domain", "global"},
                                                                   {"reason", "invalid"}}})}}}});
  }
  return jsonResponse(200, std::get<Json>(result));
}

}  // namespace

void registerAccountRoutes(net::HttpServer& server, Accounts& accounts, TokenSigner& signer,
                           Authenticate authenticate) {
  server.route("POST", "/identitytoolkit.googleapis.com/v1/accounts:",
               [&accounts, authenticate](const net::HttpRequest& request, net::Respond respond) {
                 auto body = parseJsonBody(request.body);
                 if (!body || !body->is_object()) {
                   return respond(reply(AccountError{400, "INVALID_JSON_PAYLOAD"}));
                 }
                 // The operation is whatever follows the first colon in the path, e.g.
                 // ".../v1/accounts:signUp" gives "signUp".
                 const std::string op = request.path.substr(request.path.find(':') + 1);
                 Caller caller;
                 // Only a kInvalidArgument failure is refused, as API_KEY_INVALID; any other
                 // failure leaves caller default, so signUp, sign-in and reset requests still go
                 // through without a bearer identity.
                 auto authenticated = authenticate(request);
                 if (authenticated) {
                   caller = *authenticated;
                 } else if (authenticated.error().code == ErrorCode::kInvalidArgument) {
                   return respond(reply(AccountError{400, "API_KEY_INVALID"}));
                 }
                 auto dispatch = [&]() -> AccountResult {
                   // The remote address is passed as the client so the sign-in and sign-up
                   // throttles key on it.
                   if (op == "signUp") return accounts.signUp(*body, request.remoteAddress);
                   if (op == "signInWithPassword")
                     return accounts.signInWithPassword(*body, request.remoteAddress);
                   if (op == "sendOobCode") return accounts.sendOobCode(*body);
                   if (op == "resetPassword") return accounts.resetPassword(*body);
                   if (op == "update") return accounts.update(caller, *body);
                   if (op == "delete") return accounts.remove(caller, *body);
                   if (op == "lookup") return accounts.lookup(caller, *body);
                   return AccountError{404, "UNSUPPORTED_OPERATION"};
                 };
                 // A Json::exception thrown while serving the operation is answered as 400
                 // INVALID_JSON_PAYLOAD instead of escaping the handler.
                 try {
                   respond(reply(dispatch()));
                 } catch (const Json::exception&) {
                   respond(reply(AccountError{400, "INVALID_JSON_PAYLOAD"}));
                 }
               });
  server.route("POST", "/securetoken.googleapis.com/v1/token",
               [&accounts](const net::HttpRequest& request, net::Respond respond) {
                 Json body;
                 // A body whose content-type mentions json is parsed as JSON; any other is read as
                 // a form query, e.g. "grant_type=refresh_token&refresh_token=abc" yields the keys
                 // grant_type and refresh_token.
                 if (request.header("content-type").find("json") != std::string::npos) {
                   auto parsed = parseJsonBody(request.body);
                   if (!parsed || !parsed->is_object()) {
                     return respond(reply(AccountError{400, "INVALID_JSON_PAYLOAD"}));
                   }
                   body = *parsed;
                 } else {
                   body = Json::object();
                   for (const auto& [key, value] : net::parseQuery(request.body)) body[key] = value;
                 }
                 try {
                   respond(reply(accounts.refresh(body)));
                 } catch (const Json::exception&) {
                   respond(reply(AccountError{400, "INVALID_JSON_PAYLOAD"}));
                 }
               });
  // Publishes the signer's public keys so identity token signatures can be checked elsewhere.
  server.route("GET", "/securetoken.googleapis.com/v1/jwks",
               [&signer](const net::HttpRequest&, net::Respond respond) {
                 respond(jsonResponse(200, signer.publicKeys()));
               });
}

}  // namespace troka::cloud
