#pragma once
// "Déplacer le club vers un serveur", a settings page of the desktop application while its club
// lives on this computer's own service: moves the club to the club server the user names (the
// server's operator gives an import code for the administrator's address), showing how far the
// move has gone, and only once the server has confirmed it, makes that server the application's
// club server (kCloudServerKey, used from the next start). The computer's own copy stays as it
// was, so a failed move loses nothing and can be tried again.

#include <string>

#include "base/json.h"

namespace troka {

class Core;
class Html;
struct PageEvent;

class ClubMoveSetting {
 public:
  explicit ClubMoveSetting(Core& core);

 private:
  enum class Stage { kForm, kMoving, kMoved };

  bool visible() const;
  void start(const PageEvent& e);
  void poll();
  void finished(const Json& status);
  void render(Html& h) const;
  std::string progressText() const;

  Core& core_;
  Stage stage_ = Stage::kForm;
  std::string server_;  // the address typed (the password is never kept)
  std::string code_;
  std::string email_;
  std::string error_;
  Json status_;  // the last progress the service reported
};

}  // namespace troka
