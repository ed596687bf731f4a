#pragma once
// Where the opponents' system names live: this device's team store, one list per opponent.

#include <string>
#include <string_view>
#include <vector>

namespace troka {

class Core;

class OppSystemsStore {
 public:
  explicit OppSystemsStore(Core& core) : core_(core) {}
  std::vector<std::string> load(std::string_view opponentName) const;
  void save(std::string_view opponentName, const std::vector<std::string>& names) const;

 private:
  std::string key(std::string_view opponentName) const;
  Core& core_;
};

}  // namespace troka
