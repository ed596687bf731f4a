#pragma once
// Where the opponent name book lives: this device's store (team key, else the device-wide key)
// and the team document "opp_names", merged into with every save so names from other devices
// survive. Failures are logged and ignored: the names are a convenience.

#include <string_view>
#include <vector>

#include "match/opp_names.h"

namespace troka {

class Core;

class OppNameBookStore {
 public:
  explicit OppNameBookStore(Core& core);

  const match::OppNameBook& book() const;
  match::NameMap bookFor(std::string_view opponentName) const;
  // Learns the entries' names for that opponent; stores the book and merges it into the cloud's.
  void saveBookFor(std::string_view opponentName, const std::vector<match::OppRosterEntry>& entries);

 private:
  std::string localKey() const;
  void onCloudBook(const Json& data);

  Core& core_;
  mutable match::OppNameBook book_;
  mutable std::string loadedKey_;
};

}  // namespace troka
