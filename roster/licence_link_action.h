#pragma once
// linkPlayerArchives(): the "Lier aux archives" button of the player edit dialog. Gives the
// player's licence to the entries of the archived seasons recorded under his name without one,
// and shows how it went in a status line under the button.

#include <optional>
#include <string>

namespace troka {

class Core;
class Roster;
class Html;

class LicenceLinkAction {
 public:
  LicenceLinkAction(Core& core, Roster& roster);

  // Staff only ("Réservé aux coachs."). Reads the stored licence and name of the player numbered
  // `id`, loads the archives when none are cached, then updates `history` and `roster` of each
  // archived season where entries changed.
  void linkPlayerArchives(int id);

  // The button and, for the player it last ran for, its status line.
  void render(Html& h, int id) const;

 private:
  void setStatus(int id, std::string text, std::string kind);

  Core& core_;
  Roster& roster_;
  std::optional<int> player_;
  std::string status_;
  std::string kind_;  // "info", "success", "error"
  bool busy_ = false;
};

}  // namespace troka
