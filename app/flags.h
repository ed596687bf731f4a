#pragma once
// Command-line flags of the troka subcommands: "--name value" or "--name=value", and bare
// switches ("--test-hooks").

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace troka::app {

class Flags {
 public:
  // Parses `args`; `switches` names the flags that take no value. Unknown flags are errors.
  static std::optional<Flags> parse(const std::vector<std::string>& args,
                                    const std::set<std::string>& withValue,
                                    const std::set<std::string>& switches, std::string* error);

  std::string get(const std::string& name, const std::string& fallback = "") const;
  bool has(const std::string& name) const { return values_.count(name) > 0; }

 private:
  std::map<std::string, std::string> values_;
};

// The user's data folder for TROKA: $XDG_DATA_HOME/troka, else ~/.local/share/troka.
std::string defaultDataDir();

}  // namespace troka::app
