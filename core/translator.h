#pragma once
// The text lookup the core's views use: the active language's text for a key, else the French
// fallback written at the call site, with "{name}" placeholders filled from `params`.

#include <string>

#include "base/json.h"

namespace troka {

class Translator {
 public:
  virtual ~Translator() = default;
  virtual std::string tkT(const std::string& key, const std::string& fallback,
                          const Json& params) const;
};

// Fills "{name}" placeholders whose value is present in `params` (strings as they are, numbers
// plainly); others stay as written.
std::string fillPlaceholders(const std::string& text, const Json& params);

}  // namespace troka
