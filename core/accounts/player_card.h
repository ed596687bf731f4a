#pragma once
// The public player card: a link the team's staff share opens one player's card for anyone,
// without signing in. The link names the club, the team and the player and carries a code only
// the service can make (?player=<id>&club=<clubId>&team=<teamId>&card=<code>); the page asks the
// service's playerCard function for the card, which holds only that player's name, number,
// position, photo and figures of the season — the team's documents stay private.
//
// checkShareablePlayerCard() runs at start, before any sign-in decision; sharePlayerCard(id)
// gets the link for the staff. Runs on the core's executor.

#include <optional>
#include <string>

#include "base/json.h"

namespace troka {

class Core;
class Html;

class PlayerCard {
 public:
  explicit PlayerCard(Core& core);

  // When the address asks for a player card, takes over the page (no sign-in for it), loads the
  // card and answers true; otherwise false.
  bool checkShareablePlayerCard();
  // Gets the card's link for `playerId` of the active team and shows it ("Lien : {url}"); the
  // service refuses anyone but the team's staff.
  void sharePlayerCard(const std::string& playerId);

  bool visible() const { return visible_; }
  void render(Html& html) const;

 private:
  Core& core_;
  bool visible_ = false;
  bool loading_ = false;
  std::optional<Json> card_;
  std::string error_;
};

}  // namespace troka
