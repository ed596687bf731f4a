#pragma once
// One card of the roster list: state in, HTML out. The roster view places each card in a region
// of its own ("roster-card-<number>"), so editing one player redraws and sends one card.

#include <string>

namespace troka {

class Html;
class TROKA_I18N;

struct RosterCard {
  std::string number;    // as shown after "#"
  std::string name;      // user text: escaped by the builder
  std::string position;  // translated label, "" when unknown
  std::string photo;     // stored photo address, "" when none
  bool staff = false;    // staff see the edit, delete and share buttons
};

// The id of the card's element and region.
std::string rosterCardId(const std::string& number);

void renderRosterCard(Html& html, const RosterCard& card, const TROKA_I18N& texts);

}  // namespace troka
