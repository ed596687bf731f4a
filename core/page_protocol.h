#pragma once
// The page protocol, version 1: the only language spoken between a page (browser tab or desktop
// web view) and its core. Text frames of JSON, one message each.
//
// Page → core
//   {"t":"hello","v":1,"page":"<id>","lastSeq":N,"href":…,"protocol":"http:","hostname":…,
//    "path":"/","query":{…},"languages":["fr-FR",…],"desktop":bool,"native":bool}
//       first message of every connection; `page` identifies one page load, so a reconnect of
//       the same page finds its core again.
//   {"t":"ev","id":N,"kind":"click|input|change|submit|key|drop|hook|painted","action":"<name>",
//    "args":{…}}
//       a user event on an element carrying data-action (args: its data-args JSON, plus "value"
//       for fields and the named fields of a form), or a hook's report. "drop": an item
//       (data-drag-key) dropped on another of the same list, whose data-drop-action it names;
//       args: the list's data-args plus "from" and "to", the two items' keys. A file field
//       (<input type=file data-action>) sends "change" with args.file = {name, type, size,
//       data: base64} for its first file, or {name, type, size, tooLarge: true} when the file is
//       larger than the field's data-max-bytes (10 MiB when absent).
//   {"t":"resync"}   the page saw a gap in sequence numbers and asks for a full render.
//
// Core → page (every message has "seq", consecutive from 1 per page load)
//   {"t":"morph","seq":N,"target":"#id","html":"…","inner":bool,"full":bool}
//       morph the target element (or only its children when inner) into the given HTML. `full`
//       marks the messages of a full render: after a gap the page ignores everything until one.
//   {"t":"toast","seq":N,"text":"…","kind":"info|success|warning|error","ms":3000}
//   {"t":"cmd","seq":N,"name":"<command>","args":{…}}
//       commands: reload, navigate {url, replace, newTab}, replaceUrl {url}, focus {selector,
//       delay}, lock/unlock {selector}, download {url, filename}, painted {token} (answer with a
//       "painted" event after two display frames), hook {name, …} (a named client function).
//   {"t":"ack","seq":N,"id":N,"ok":bool}  the event `id` was handled (ok false: it failed).
// The core never sends code for the page to evaluate; hooks are fixed functions of the client.

#include <cstddef>
#include <optional>
#include <string>

#include "base/json.h"
#include "core/host_mode.h"

namespace troka {

inline constexpr int kPageProtocolVersion = 1;
// The largest page message: a file field's event carries its file as base64, and a page may send
// files of up to 25 Mo (attachments, videos of a conversation).
inline constexpr std::size_t kMaxPageMessageBytes = 40u << 20;

// A file the user picked in a file field.
struct PageFile {
  std::string name;
  std::string type;  // as the browser reports it; may be empty
  std::int64_t size = 0;
  std::string bytes;
  bool tooLarge = false;  // refused by the page before sending; bytes is empty
};

struct PageEvent {
  std::int64_t id = 0;  // increasing within a page load; 0 for events that want no answer
  // An event the page kept while its connection was down and a reload came in between: the page
  // load that first made it and its id there. Empty for the others.
  std::string originPage;
  std::int64_t originId = 0;
  std::string kind;
  std::string action;
  Json args = Json::object();

  // The string argument `name`, or "" (numbers are given as text).
  std::string arg(const std::string& name) const;
  // The picked file of a file field's event; none when absent or unreadable.
  std::optional<PageFile> file() const;
};

struct PageHello {
  std::string page;
  std::int64_t lastSeq = 0;
  HostInfo host;
};

struct PageMessage {
  enum class Type { kHello, kEvent, kResync, kInvalid } type = Type::kInvalid;
  PageHello hello;
  PageEvent event;
  std::string error;  // why it is invalid
};

// Parses one frame from a page. Never throws; malformed input gives Type::kInvalid.
PageMessage parsePageMessage(std::string_view text);

}  // namespace troka
