#pragma once
// The calendar's synchronisation with the federation, for staff: the buttons ("FFBB" beside the
// planned matches, "Sync FFBB Auto" in the calendar), the call to the server's
// "syncCalendarFFBB" function as the signed-in user, and, once the server has written the
// calendar document, the document read again and shown with the time of its last update.
// One run at a time; both buttons show it is running.

#include <memory>
#include <string>

namespace troka {

class Cloud;
class Core;
class Html;
namespace calendar {
struct FederationReply;
}

class FederationSync {
 public:
  static constexpr const char* kAction = "cal-sync-ffbb";

  explicit FederationSync(Core& core);
  ~FederationSync();

  // The staff's button, worded for the calendar or for the matches list; nothing for others.
  void renderButton(Html& h, bool calendarWording) const;
  // The federation's last update as the server wrote it, once known.
  void renderLastUpdate(Html& h) const;

 private:
  // Signed in first (the page may outlive its session), then staff.
  void syncCalendarFFBB();
  void call(Cloud& cloud);
  void reload(const calendar::FederationReply& reply);
  // The run is over: the buttons come back and `text` says how it went.
  void finish(const std::string& text, const char* kind);
  std::string failureText() const;

  Core& core_;
  bool running_ = false;
  std::string lastUpdate_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace troka
