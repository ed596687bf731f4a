/*
 * Implements the lookups on HttpRequest, the builders on HttpResponse and the percent-encoding
 * helpers. Header and query lookups return "" when a key is absent. cookie and parseQuery split
 * their input on ';' or '&' and decode each piece with percentDecode; only query decoding treats
 * '+' as a space.
 */
#include "net/http_types.h"

#include <cctype>

namespace troka::net {
namespace {

// Returns -1 for a non-hex character, so percentDecode copies a malformed escape literally.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
  // Exact, case-sensitive lookup, so callers must pass the lower-case header name.
  auto it = headers.find(std::string(name));
  return it == headers.end() ? std::string() : it->second;
}

std::string HttpRequest::origin() const {
  // A chain of proxies lists one protocol each, the first one's first: "https, http".
  std::string forwarded = header("x-forwarded-proto");
  // Keeps only the first entry. A header without a comma is kept whole; for example "HTTPS, http"
  // becomes "HTTPS", which is lower-cased to "https".
  forwarded = forwarded.substr(0, forwarded.find(','));
  for (char& c : forwarded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // This is a substring search: "https" anywhere in that first entry counts.
  const bool https = secure || forwarded.find("https") != std::string::npos;
  // The Host header is used verbatim, port included. When it is absent the result is just the
  // scheme.
  return (https ? "https://" : "http://") + header("host");
}

std::string HttpRequest::cookie(std::string_view name) const {
  const std::string all = header("cookie");
  std::size_t pos = 0;
  // For "a=1; b=x%20y" the parts are "a=1" and " b=x%20y"; the leading space is stripped, so b
  // gives "x y". The first matching name wins, and '+' stays '+'.
  while (pos < all.size()) {
    std::size_t end = all.find(';', pos);
    if (end == std::string::npos) end = all.size();
    std::string_view part(all.data() + pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    const auto eq = part.find('=');
    // A part without '=' never matches and is skipped.
    if (eq != std::string_view::npos && part.substr(0, eq) == name) {
      return percentDecode(part.substr(eq + 1), false);
    }
    pos = end + 1;
  }
  return {};
}

std::string HttpRequest::queryParam(std::string_view name) const {
  auto it = query.find(std::string(name));
  return it == query.end() ? std::string() : it->second;
}

HttpResponse& HttpResponse::setHeader(std::string name, std::string value) {
  for (auto& h : headers) {
    // Replaces the value of the first header with exactly this name and keeps its position;
    // otherwise the header is appended.
    if (h.first == name) {
      h.second = std::move(value);
      return *this;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpResponse HttpResponse::text(int status, std::string body, std::string contentType) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  r.setHeader("Content-Type", std::move(contentType));
  return r;
}

HttpResponse HttpResponse::json(int status, const Json& body) {
  // Compact output with no indentation. The replace handler substitutes invalid UTF-8 in strings
  // instead of throwing.
  return text(status, body.dump(-1, ' ', false, Json::error_handler_t::replace),
              "application/json; charset=utf-8");
}

std::string percentEncode(std::string_view text, bool keepSlash) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Iterating as unsigned char keeps bytes ≥ 0x80 valid for isalnum. A space becomes "%20", and
    // the byte 0xC3 becomes "%C3".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Needs two characters after '%', so a trailing "%4" or a "%zz" is copied unchanged.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // For example "%2F" gives 2 * 16 + 15 = 47, which is '/'.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (plusIsSpace && c == '+') ? ' ' : c;
  }
  return out;
}

std::map<std::string, std::string> parseQuery(std::string_view query) {
  std::map<std::string, std::string> out;
  std::size_t pos = 0;
  // `<=` lets a trailing empty part, as in "a=1&", be visited and skipped. Empty parts from "&&"
  // are skipped too. A repeated key keeps its last value, and a key without '=' maps to "".
  while (pos <= query.size()) {
    std::size_t end = query.find('&', pos);
    if (end == std::string_view::npos) end = query.size();
    std::string_view part = query.substr(pos, end - pos);
    if (!part.empty()) {
      const auto eq = part.find('=');
      if (eq == std::string_view::npos) {
        out[percentDecode(part, true)] = "";
      } else {
        out[percentDecode(part.substr(0, eq), true)] = percentDecode(part.substr(eq + 1), true);
      }
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace troka::net
