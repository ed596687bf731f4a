#pragma once
// The setup view ("setup-view"): the squad and its five starters from the roster, the encounter,
// the opponent's numbers with their starters and names, and the start of the match.
// The form lives until the match starts or the view is left; opponent names go to the name book.

#include <string>

#include "match/match_setup.h"
#include "match/opp_names.h"
#include "match/setup_entry.h"

namespace troka {

class Core;
class Html;
class LiveMatch;
class OppNameBookStore;

class SetupPage : public MatchSetupEntry {
 public:
  SetupPage(Core& core, LiveMatch& live, OppNameBookStore& names);

  void openPlannedMatch(const PlannedSetup& planned) override;

  void render(Html& h) const;

 private:
  void reset();
  void togglePlayer(int id);
  void reuseLastSquad();
  void setOpponent(const std::string& name);
  void setOppName(int number, const std::string& text);
  void startMatch(bool confirmed);
  std::vector<match::OppRosterEntry> selectedOpp() const;
  Json lastMatchRecord() const;
  bool staff() const;

  void renderSquad(Html& h) const;
  void renderEncounter(Html& h) const;
  void renderOppGrid(Html& h) const;
  void renderOppNamesDialog(Html& h) const;

  Core& core_;
  LiveMatch& live_;
  OppNameBookStore& names_;
  match::SquadSetup squad_;
  match::OppNumberGrid oppGrid_;
  match::NameMap setupNames_;
  std::string opponent_, location_ = "Domicile", dateTime_, matchType_ = "Championnat";
  bool namesOpen_ = false;
  bool film_ = false;  // the setup of a match scored from its film
};

}  // namespace troka
