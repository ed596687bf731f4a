#pragma once
// "Serveur du club", a settings page of the desktop application only: the address of the club's
// troka serve or troka cloud, which the application syncs with from its next start instead of
// its own service on this computer (an empty address goes back to it). Kept in this device's
// store (kCloudServerKey); the shell reads it at start, TROKA_CLOUD_URL still comes first.

#include <string>

namespace troka {

class Core;
class Html;
struct PageEvent;

class ServerSetting {
 public:
  explicit ServerSetting(Core& core);

 private:
  void save(const PageEvent& e);
  void render(Html& h) const;

  Core& core_;
  std::string typed_;  // what the field holds, kept when it is refused
  std::string error_;
};

}  // namespace troka
