/*
 * Talks to a TROKA service through blocking HTTP POSTs. signIn trades an email and password for an
 * ID token, creating the account when the sign-in is refused, and call then posts to
 * /functions/<name> with that token as a bearer header. Every request goes through post, which
 * waits on the asynchronous sender and turns transport failures, non-2xx replies and unexpected
 * bodies into French errors. call depends on the token stored by a successful signIn.
 */
#include "cloud/club_server_client.h"

#include <chrono>
#include <future>

#include "net/http_client.h"
#include "wire/error_codes.h"

namespace troka::cloud {
namespace {

constexpr auto kRequestTimeout = std::chrono::minutes(5);

// The identity API's message string ("INVALID_LOGIN_CREDENTIALS", "WEAK_PASSWORD : …").
std::string accountErrorOf(const Json& reply) {
  // Returns "" when the reply has no error. A string error is a function's message, and an object
  // error is the identity API's message field.
  if (!reply.is_object() || !reply.contains("error")) return "";
  const Json& error = reply["error"];
  if (error.is_string()) return error.get<std::string>();
  return error.is_object() ? error.value("message", "") : "";
}

Error accountRefused(const std::string& code) {
  // rfind at position 0 is a prefix test, so "WEAK_PASSWORD : …" still matches with its detail.
  // Any code not listed here reads as a refused password.
  if (code.rfind("WEAK_PASSWORD", 0) == 0) {
    return makeError(ErrorCode::kInvalidArgument,
                     "Mot de passe trop faible pour le serveur : 6 caractères au moins.");
  }
  if (code.rfind("TOO_MANY_ATTEMPTS", 0) == 0) {
    return makeError(ErrorCode::kResourceExhausted,
                     "Trop de tentatives de connexion au serveur : réessayez dans quelques "
                     "minutes.");
  }
  if (code == "INVALID_EMAIL") return makeError(ErrorCode::kInvalidArgument, "Adresse e-mail invalide.");
  return makeError(ErrorCode::kPermissionDenied,
                   "Le serveur a refusé ce mot de passe pour cette adresse e-mail.");
}

}  // namespace

Result<Json> ClubServerClient::post(const std::string& target, const Json& body, bool withToken) {
  net::ClientRequest request;
  request.method = "POST";
  request.url = baseUrl_ + target;
  request.body = body.dump();
  request.timeout = kRequestTimeout;
  request.headers.push_back({"Content-Type", "application/json"});
  if (withToken) request.headers.push_back({"Authorization", "Bearer " + idToken_});
  // The callback fulfils a promise that this thread then waits on, so post blocks until the sender
  // reports a response or a failure.
  std::promise<Result<net::ClientResponse>> answer;
  net::sendRequest(std::move(request),
                   [&answer](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
  auto response = answer.get_future().get();
  if (!response) {
    const std::string& reason = response.error().message;
    // The certificate message already says what is wrong, in French.
    if (reason.rfind("Certificat", 0) == 0) return makeError(ErrorCode::kUnavailable, reason);
    return makeError(response.error().code == ErrorCode::kTimeout ? ErrorCode::kTimeout
                                                                  : ErrorCode::kUnavailable,
                     "Serveur injoignable (" + baseUrl_ + ") : " + reason);
  }
  Json reply = Json::parse(response->body, nullptr, false);
  // A 2xx reply whose body is not a JSON object, including one that fails to parse, falls through
  // to the "not a TROKA server" error unless it carries an error field.
  if (response->status / 100 == 2 && reply.is_object()) return reply;
  if (reply.is_object() && reply.contains("error")) {
    // Functions answer {"error": "<French text>"}, the identity API {"error": {"message"}}.
    Error error = makeError(codeOfHttpStatus(response->status), accountErrorOf(reply));
    return error;
  }
  return makeError(ErrorCode::kUnavailable,
                   "Ce serveur ne répond pas comme un serveur TROKA (" + baseUrl_ + ", statut " +
                       std::to_string(response->status) + ").");
}

Status ClubServerClient::signIn(const std::string& email, const std::string& password) {
  const Json credentials = {{"email", email}, {"password", password}, {"returnSecureToken", true}};
  auto signedIn = post("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
                       credentials, false);
  // Example: an unknown address gets INVALID_LOGIN_CREDENTIALS, and signUp then creates it. A
  // known address with another password fails signUp with EMAIL_EXISTS, which accountRefused turns
  // into the refused-password error.
  if (!signedIn && signedIn.error().message == "INVALID_LOGIN_CREDENTIALS") {
    // No account for this address, or another password: a new account tells them apart.
    signedIn = post("/identitytoolkit.googleapis.com/v1/accounts:signUp", credentials, false);
  }
  if (!signedIn) {
    if (signedIn.error().code == ErrorCode::kUnavailable ||
        signedIn.error().code == ErrorCode::kTimeout)
      return signedIn.error();
    return accountRefused(signedIn.error().message);
  }
  // A successful reply without idToken stores an empty token and is reported as a foreign server.
  idToken_ = signedIn->value("idToken", "");
  if (idToken_.empty()) {
    return makeError(ErrorCode::kUnavailable, "Ce serveur ne répond pas comme un serveur TROKA.");
  }
  return Status::Ok();
}

Result<Json> ClubServerClient::call(const std::string& name, const Json& body) {
  return post("/functions/" + name, body, true);
}

}  // namespace troka::cloud
