/*
 * Keeps named commands in a map keyed by name and runs one on request. A missing name becomes an
 * error result, and so does a thrown std::exception, which is not allowed to escape. The free
 * readers pull one typed field out of a command's argument object.
 */
#include "shell/bridge/command_table.h"

#include <exception>

#include "base/log.h"

namespace troka::shell {

void CommandTable::add(std::string name, Command command) {
  // Assignment rather than insert, so registering the same name again replaces the first command.
  commands_[std::move(name)] = std::move(command);
}

Result<Json> CommandTable::invoke(const std::string& name, const Json& args) const {
  auto it = commands_.find(name);
  if (it == commands_.end()) {
    return makeError(ErrorCode::kNotFound, "commande inconnue : " + name);
  }
  // Null arguments become an empty object, so a command never receives null.
  const Json& given = args.is_null() ? Json::object() : args;
  try {
    return it->second(given);
  } catch (const std::exception& e) {
    log::error("bridge", name + " : " + e.what());
    return makeError(ErrorCode::kInternal, e.what());
  }
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& [name, command] : commands_) out.push_back(name);
  return out;
}

std::optional<std::string> textArg(const Json& args, const char* name) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(name);
  // A present field of the wrong type, null included, reads as not given, the same as a missing
  // one.
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<double> numberArg(const Json& args, const char* name) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(name);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<bool> boolArg(const Json& args, const char* name) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(name);
  if (it == args.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace troka::shell
