#pragma once
// What the roster offers the other subsystems of a core: the team's players as plain values,
// looked up with `core.find<RosterQuery>()`. Readers never hold the roster's records.

#include <optional>
#include <string>
#include <vector>

namespace troka {

struct RosterPlayer {
  int number = 0;  // the jersey number, which keys a player everywhere in the team's data
  std::string uid;  // his stable identity across renumbering
  std::string name, firstName, lastName;
  std::string position;  // canonical code ("meneur"…), "" when unknown
  std::string licenseNumber;
  std::string photo;  // stored photo address, "" when none
};

class RosterQuery {
 public:
  virtual ~RosterQuery() = default;
  // The players in roster order.
  virtual std::vector<RosterPlayer> players() const = 0;
  virtual std::optional<RosterPlayer> player(int number) const = 0;
};

}  // namespace troka
