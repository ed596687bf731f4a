#pragma once
// A text this library hands to a view, which passes it through the translation layer:
// _tkT(label.key, label.fr).

#include <string_view>

namespace troka::stats {

struct LabelText {
  std::string_view key;
  std::string_view fr;
};

}  // namespace troka::stats
