#pragma once
// The band of the team's staff above a view (the roster shows it): one chip per coach or
// administrator with his label and first name, the rest in the hover text; the owner of a chip
// and the administrators edit its public profile. Found with `core.find<StaffBand>()`.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "core/members/staff_list.h"

namespace troka {

class Core;
class Html;
struct PageEvent;

class StaffBand {
 public:
  explicit StaffBand(Core& core);
  // Loads the staff each time view `viewId` is shown (the first time, or when forced).
  void showOn(const std::string& viewId);
  void render(Html& h) const;
  // trokaLoadCoaches: reads the member documents unless already read (or `force`).
  void load(bool force);

 private:
  void openEditor(const std::string& uid);
  void onField(const PageEvent& e);
  void save();
  bool mayEdit(const std::string& uid) const;

  Core& core_;
  std::vector<std::pair<std::string, Json>> docs_;
  bool loaded_ = false, loading_ = false;
  std::optional<std::pair<std::string, members::StaffProfile>> editing_;  // uid, fields
  bool saving_ = false;
  std::string error_;
};

}  // namespace troka
