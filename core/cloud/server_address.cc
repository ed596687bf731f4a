/*
 * Trims the typed club server address, checks it, and rewrites it with a lower-case scheme, the
 * host and port as typed and no final slash; each refusal gives a French message and, in `reason`,
 * its key.
 */
#include "core/cloud/server_address.h"

#include <cctype>

#include "base/strings.h"
#include "net/http_client.h"

namespace troka {
namespace {

Error refused(const char* key, const std::string& french) {
  Error error = makeError(ErrorCode::kInvalidArgument, french);
  error.reason = key;
  return error;
}

}  // namespace

Result<std::string> parseServerAddress(const std::string& typed) {
  std::string text = trim(typed);
  if (text.empty()) return std::string();
  const std::string lower = asciiLower(text);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
    return refused("x.fba1e49e",
                   "Adresse du serveur invalide : elle commence par http:// ou https:// "
                   "(exemple : https://club.example:8080).");
  }
  const std::size_t schemeEnd = text.find("://") + 3;
  text = asciiLower(text.substr(0, schemeEnd)) + text.substr(schemeEnd);
  while (text.size() > schemeEnd && text.back() == '/') text.pop_back();
  auto parsed = net::parseUrl(text);
  const bool blank = text.find_first_of(" \t?#@") != std::string::npos;
  if (!parsed || blank || parsed->target != "/") {
    return refused("x.7e0b56ae",
                   "Adresse du serveur invalide : donnez seulement le nom du serveur et son port "
                   "(exemple : https://club.example:8080).");
  }
  const std::string& port = parsed->port;
  // The five-digit cap keeps std::stoi from throwing out_of_range on a long port; "70000" passes
  // it and is refused by the range test.
  const bool digits = !port.empty() && port.size() <= 5 &&
                      port.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) {
    return refused("x.dbbfe7da", "Port du serveur invalide : un nombre de 1 à 65535.");
  }
  return text;
}

}  // namespace troka
