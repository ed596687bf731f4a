#pragma once
// What a signed-in person does with his own account on the settings page "account": his profile
// (name, and for a player his age, position, height and weight), his password, and the deletion
// of his account, his statistics kept under an anonymous name.

#include <string>

#include "base/json.h"

namespace troka {

class Core;
struct PageEvent;
class Html;

class AccountPage {
 public:
  explicit AccountPage(Core& core);
  void render(Html& h) const;

 private:
  static constexpr std::size_t kMaxPickedBytes = 10 * 1024 * 1024;  // before the page shrinks it
  static constexpr std::size_t kMaxPhotoBytes = 2 * 1024 * 1024;    // as it arrives, shrunk
  void saveProfile();
  void changePassword();
  void requestDeletion();
  void deleteAccount();
  void pickPhoto(const PageEvent& e);
  void callUpdate(Json body, const std::string& oldPhoto);
  // What the account shows before anything is typed: the linked roster entry, else the account.
  struct Shown {
    std::string name, subtitle, age, position, height, weight, photo;
  };
  Shown shown() const;

  Core& core_;
  std::string displayName_, age_, position_, height_, weight_;
  std::string password_, confirm_;
  std::string message_, error_;
  std::string photoBytes_, photoType_;  // the picked photo, already shrunk by the page
  std::string busyLabel_;
  bool busy_ = false;
};

}  // namespace troka
