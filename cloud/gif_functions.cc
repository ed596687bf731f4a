/*
 * Serves searchGifs, which checks the caller and the query, builds the GIF service address with
 * the server's key, and waits for the reply on the calling thread. gifChoices then reduces the
 * service's reply to preview and send addresses. The key check comes after the membership check,
 * so an outsider learns nothing about whether a key is set.
 */
#include "cloud/gif_functions.h"

#include <future>

#include "base/log.h"
#include "net/http_client.h"
#include "net/http_types.h"

namespace troka::cloud {
namespace {

// Used both as the "limit" sent to the service and as the cap in gifChoices, so a longer reply is
// still cut to 24.
constexpr int kLimit = 24;
constexpr std::size_t kMaxQuery = 100;
// 4 << 20 is 4,194,304 bytes (4 MiB); larger replies are refused as unavailable.
constexpr std::size_t kMaxReplyBytes = 4u << 20;

std::string imageUrl(const Json& images, const char* kind) {
  if (!images.is_object() || !images.contains(kind) || !images[kind].is_object()) return "";
  const Json& url = images[kind]["url"];
  if (!url.is_string()) return "";
  const std::string text = url.get<std::string>();
  return text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0 ? text : "";
}

Result<Json> searchGifs(const MemberLookup& lookup, const GifServiceSettings& settings,
                        const Caller& caller, const Json& body) {
  if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
  std::string clubId;
  // A missing "q" defaults to "", meaning trending. A body that is not an object gives null, which
  // fails both checks below.
  const Json q = body.is_object() ? body.value("q", Json("")) : Json();
  if (!bodySegment(body, "clubId", clubId) || !q.is_string() ||
      q.get<std::string>().size() > kMaxQuery)
    return makeError(ErrorCode::kInvalidArgument, "Recherche invalide.");
  // The administrator token skips the membership lookup; other callers must be listed as members
  // or as admins.
  if (!caller.admin) {
    const MemberFacts facts = lookup(clubId, caller.uid);
    if (!(facts.exists || facts.listedAdmin))
      return makeError(ErrorCode::kPermissionDenied, "Réservé aux membres du club.");
  }
  // Returns a normal result, not an error, so the picker can tell "not set up" from "service
  // down".
  if (settings.apiKey.empty()) return Json{{"missingKey", true}};

  const std::string query = q.get<std::string>();
  // The key and the query are both percent-encoded, so characters such as "&" or spaces cannot
  // split the query string; the test sends "bravo & co" and gets it back intact.
  std::string url = settings.baseUrl + (query.empty() ? "/trending" : "/search") +
                    "?api_key=" + net::percentEncode(settings.apiKey) +
                    "&limit=" + std::to_string(kLimit) + "&rating=pg-13" +
                    "&bundle=messaging_non_clips";
  if (!query.empty()) url += "&q=" + net::percentEncode(query);
  net::ClientRequest request;
  request.url = url;
  request.timeout = std::chrono::milliseconds(10000);
  std::promise<Result<net::ClientResponse>> answer;
  // sendRequest answers through a callback. The promise carries its result back, and get() blocks
  // this server thread until the callback runs or the 10-second timeout ends the request.
  net::sendRequest(std::move(request),
                   [&answer](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
  auto response = answer.get_future().get();
  // The key is part of the address: neither is ever logged.
  if (!response) {
    log::warn("gifs", "service GIF injoignable : " + response.error().message);
    return makeError(ErrorCode::kUnavailable, "Service GIF injoignable.");
  }
  if (response->status != 200 || response->body.size() > kMaxReplyBytes) {
    log::warn("gifs", "service GIF : réponse " + std::to_string(response->status));
    return makeError(ErrorCode::kUnavailable, "Service GIF indisponible.");
  }
  // Parses without exceptions; text that is not JSON comes back as a discarded value and is
  // reported as unreadable.
  const Json reply = Json::parse(response->body, nullptr, false);
  if (reply.is_discarded()) return makeError(ErrorCode::kUnavailable, "Service GIF illisible.");
  return Json{{"gifs", gifChoices(reply)}};
}

}  // namespace

Json gifChoices(const Json& reply) {
  Json out = Json::array();
  if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array()) return out;
  for (const Json& gif : reply["data"]) {
    if (!gif.is_object() || !gif.contains("images")) continue;
    const Json& images = gif["images"];
    // Preview falls back from fixed_width to downsized. The sent address falls back from
    // downsized_medium to original and then to the preview, and the preview finally falls back to
    // the sent address, so a single usable address fills both.
    std::string preview = imageUrl(images, "fixed_width");
    if (preview.empty()) preview = imageUrl(images, "downsized");
    std::string sent = imageUrl(images, "downsized_medium");
    if (sent.empty()) sent = imageUrl(images, "original");
    if (sent.empty()) sent = preview;
    if (preview.empty()) preview = sent;
    // An entry is kept only when at least one address passed the http(s) check.
    if (!sent.empty()) out.push_back({{"preview", preview}, {"url", sent}});
    if (out.size() >= static_cast<std::size_t>(kLimit)) break;
  }
  return out;
}

void registerGifFunctions(FunctionRegistry& registry, MemberLookup lookup,
                          GifServiceSettings settings) {
  // The settings, including the key, are captured by value in the handler, so the key is never
  // part of any request body or reply.
  registry.registerFunction("searchGifs", [lookup = std::move(lookup), settings = std::move(
                                                                           settings)](
                                              const Caller& caller, const Json& body) {
    return searchGifs(lookup, settings, caller, body);
  });
}

}  // namespace troka::cloud
