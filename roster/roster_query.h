#pragma once
// What the roster offers the other subsystems of a core: the team's players as plain values,
// looked up with `core.find<RosterQuery>()`. Readers never hold the roster's records.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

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

// The players as the identity rules read them: {id, name, firstName, lastName, uid, licenseNumber}.
inline Json identityEntries(const std::vector<RosterPlayer>& players) {
  Json out = Json::array();
  for (const RosterPlayer& p : players)
    out.push_back({{"id", p.number}, {"name", p.name}, {"firstName", p.firstName}, {"lastName", p.lastName},
                   {"uid", p.uid}, {"licenseNumber", p.licenseNumber}});
  return out;
}

}  // namespace troka
