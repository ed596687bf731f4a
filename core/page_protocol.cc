/*
 * Turns one JSON text frame from a page into a PageMessage, and reads the arguments and picked
 * file of an event. Each field is read leniently: a missing key or a value of the wrong JSON type
 * gives "", false or 0 rather than an error. Only a frame that is not a JSON object, has an
 * unknown "t", or lacks its page id (hello) or action (event) becomes kInvalid, with a French
 * reason in `error`.
 */
#include "core/page_protocol.h"

#include "base/base64.h"

namespace troka {
namespace {

// A missing key and a non-string value both give "", so a caller cannot tell the two apart.
std::string str(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a real JSON true counts; the string "yes" or the number 1 reads as false.
bool boolean(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::string PageEvent::arg(const std::string& name) const {
  if (!args.is_object()) return {};
  auto it = args.find(name);
  if (it == args.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Integers go through std::to_string, so 3 gives "3"; other numbers use the JSON dump, so 2.5
  // gives "2.5". Arrays, objects and null give "".
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  if (it->is_number()) return it->dump();
  if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
  return {};
}

std::optional<PageFile> PageEvent::file() const {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("file");
  if (it == args.end() || !it->is_object()) return std::nullopt;
  PageFile f;
  f.name = str(*it, "name");
  f.type = str(*it, "type");
  if (auto size = it->find("size"); size != it->end() && size->is_number_integer()) {
    f.size = size->get<std::int64_t>();
  }
  f.tooLarge = boolean(*it, "tooLarge");
  // A file refused by the page has no data, so it returns before decoding, with bytes empty and
  // the size the page reported.
  if (f.tooLarge) return f;
  auto bytes = base64Decode(str(*it, "data"));
  // Data that does not decode makes the whole file unreadable, not a file with empty bytes.
  if (!bytes) return std::nullopt;
  f.bytes = std::move(*bytes);
  // The reported size is replaced by the decoded length, so size and bytes.size() always agree for
  // a returned file that is not tooLarge.
  f.size = static_cast<std::int64_t>(f.bytes.size());
  return f;
}

PageMessage parsePageMessage(std::string_view text) {
  PageMessage m;
  // With the third argument false, a parse error gives a discarded value instead of throwing,
  // which keeps the parser from ever throwing.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    m.error = "message illisible";
    return m;
  }
  const std::string t = str(j, "t");
  if (t == "hello") {
    m.type = PageMessage::Type::kHello;
    m.hello.page = str(j, "page");
    if (j.contains("lastSeq") && j["lastSeq"].is_number_integer()) {
      m.hello.lastSeq = j["lastSeq"].get<std::int64_t>();
    }
    HostInfo& h = m.hello.host;
    h.protocol = str(j, "protocol");
    h.hostname = str(j, "hostname");
    h.port = str(j, "port");
    // A port longer than five characters or holding any non-digit is dropped: "8080" stays, "80a"
    // and "123456" become "".
    if (h.port.size() > 5 || h.port.find_first_not_of("0123456789") != std::string::npos) h.port.clear();
    h.path = str(j, "path");
    if (h.path.empty()) h.path = "/";
    if (j.contains("query") && j["query"].is_object()) {
      for (auto& [k, v] : j["query"].items()) {
        if (v.is_string()) h.query[k] = v.get<std::string>();
      }
    }
    if (j.contains("languages") && j["languages"].is_array()) {
      for (auto& l : j["languages"]) {
        if (l.is_string()) h.languages.push_back(l.get<std::string>());
      }
    }
    h.desktopBridge = boolean(j, "desktop");
    h.nativePlatform = boolean(j, "native");
    // Checked after every host field is filled; an empty page id, or one over 64 characters, turns
    // the whole hello invalid.
    if (m.hello.page.empty() || m.hello.page.size() > 64) {
      m.type = PageMessage::Type::kInvalid;
      m.error = "identifiant de page manquant";
    }
  } else if (t == "ev") {
    m.type = PageMessage::Type::kEvent;
    if (j.contains("id") && j["id"].is_number_integer()) m.event.id = j["id"].get<std::int64_t>();
    m.event.kind = str(j, "kind");
    m.event.action = str(j, "action");
    if (j.contains("origin") && j["origin"].is_object()) {
      const Json& origin = j["origin"];
      m.event.originPage = str(origin, "page");
      if (origin.contains("id") && origin["id"].is_number_integer()) m.event.originId = origin["id"].get<std::int64_t>();
      // An origin counts only with a page id of at most 64 characters and a positive id; otherwise
      // both are reset, so the event reads as one with no origin.
      if (m.event.originPage.size() > 64 || m.event.originId <= 0) m.event.originPage.clear(), m.event.originId = 0;
    }
    if (j.contains("args") && j["args"].is_object()) m.event.args = j["args"];
    if (m.event.action.empty()) {
      m.type = PageMessage::Type::kInvalid;
      m.error = "action manquante";
    }
  } else if (t == "resync") {
    m.type = PageMessage::Type::kResync;
  } else {
    // The type stays at its kInvalid default here.
    m.error = "type de message inconnu : " + t;
  }
  return m;
}

}  // namespace troka
