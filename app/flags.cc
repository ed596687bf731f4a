/*
 * Parses subcommand arguments into a name-to-value map in one pass. Each entry must start with
 * "--", and its value comes after "=" or, for a flag that takes one, from the next entry. A
 * repeated flag keeps its last value. Any error stops at once with a French message in *error and
 * no Flags.
 */
#include "app/flags.h"

#include <cstdlib>

namespace troka::app {

std::optional<Flags> Flags::parse(const std::vector<std::string>& args,
                                  const std::set<std::string>& withValue,
                                  const std::set<std::string>& switches, std::string* error) {
  Flags f;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      *error = "argument inattendu : " + arg;
      return std::nullopt;
    }
    arg = arg.substr(2);
    std::optional<std::string> value;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    if (switches.count(arg)) {
      // A switch stores "1" unless written as "--name=value", in which case that value is kept.
      f.values_[arg] = value.value_or("1");
    } else if (withValue.count(arg)) {
      if (!value) {
        if (i + 1 >= args.size()) {
          *error = "valeur manquante pour --" + arg;
          return std::nullopt;
        }
        value = args[++i];
      }
      f.values_[arg] = *value;
    } else {
      *error = "option inconnue : --" + arg;
      return std::nullopt;
    }
  }
  return f;
}

std::string Flags::get(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

std::string defaultDataDir() {
  // An empty XDG_DATA_HOME or HOME counts as unset. With neither, the folder is relative to the
  // working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/troka";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.local/share/troka";
  }
  return "./troka-data";
}

}  // namespace troka::app
