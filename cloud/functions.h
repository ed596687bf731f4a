#pragma once
// Server functions: named handlers that later features register, served over HTTP as
//   POST /functions/{name}   plain JSON body in, JSON reply out ({"error": "..."} on failure)
//   callable form            {"data": …} in, {"result": …} or {"error": {"status","message"}} out
// (the callable form is chosen when the body is an object holding only "data").
// The caller always comes from the verified bearer token, never from the body.
// Thread-safe: handlers may run concurrently on the server's threads.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

// Who is calling, as the verified identity token (or the administrator token) says.
struct Caller {
  std::string uid;  // empty when the request carried no valid token
  std::string email;
  bool admin = false;  // the operator's administrator token: bypasses the access rules
  std::string remoteAddress;  // where the request came from, as the server saw it
  bool signedIn() const { return admin || !uid.empty(); }
};

// Reads the id `name` of a function's body into `out` when it can name one path segment: a text
// of 1 to 128 characters, without "/", other than "." and "..".
bool bodySegment(const Json& body, const char* name, std::string& out);

using FunctionHandler = std::function<Result<Json>(const Caller& caller, const Json& body)>;

class FunctionRegistry {
 public:
  // Adds or replaces the handler for `name` (letters, digits, '_' and '-').
  void registerFunction(const std::string& name, FunctionHandler handler);
  // The handler for `name`, or nullopt.
  std::optional<FunctionHandler> find(const std::string& name) const;
  bool contains(const std::string& name) const { return find(name).has_value(); }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, FunctionHandler> handlers_;
};

}  // namespace troka::cloud
