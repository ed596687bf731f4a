#pragma once
// What a signed-in person does with his own account on the settings page "account": his profile
// (name, and for a player his age, position, height and weight), his password, and the deletion
// of his account, his statistics kept under an anonymous name.

#include <string>

namespace troka {

class Core;
class Html;

class AccountPage {
 public:
  explicit AccountPage(Core& core);
  void render(Html& h) const;

 private:
  void saveProfile();
  void changePassword();
  void requestDeletion();
  void deleteAccount();

  Core& core_;
  std::string displayName_, age_, position_, height_, weight_;
  std::string password_, confirm_;
  std::string message_, error_;
  bool busy_ = false;
};

}  // namespace troka
