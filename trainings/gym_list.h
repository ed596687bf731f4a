#pragma once
// TROKA_GYMS: the team's shared list of gyms (the `gyms` team document, merged with the gyms of
// the sessions), kept in sync by its listener; adding a new name writes the list back. Offered to
// the calendar through `Core::provide`.

#include <string>
#include <vector>

#include "base/json.h"

namespace troka {

class Core;
class Html;

class GymList {
 public:
  explicit GymList(Core& core);

  std::vector<std::string> list() const;
  // add(name): a name whose key is new joins the list, which is merged into the document.
  void add(const std::string& name);

  // The gym field of a form: a text field named `field` offering the list while typing.
  void renderField(Html& h, const std::string& field, const std::string& value) const;

 private:
  Core& core_;
  Json items_ = Json::array();
};

}  // namespace troka
