#pragma once
// The language page ("settings-page-language"): one button per language in picker order, each with
// its flag, native name and code; the active one marked. Choosing another language while a match
// is running asks first; then the language changes and the application reloads (after the
// running match is saved).

#include <functional>
#include <string>
#include <string_view>

namespace troka {

class Core;
class Html;

class LanguagePicker {
 public:
  explicit LanguagePicker(Core& core);

  void open();
  void close();
  bool isOpen() const { return open_; }

  // Whether a match is running (displayable and not ended). The match module replaces it; the
  // default reads the stored ongoing match of the active club.

  // Picks `code`: asks first during a match, then switches. Unknown codes change nothing.
  void choose(const std::string& code);

  void render(Html& html) const;

 private:
  Core& core_;
  bool open_ = false;
};

// The 24 × 16 flag drawing of a language ("" for an unknown code).
std::string flagSvg(std::string_view code);

}  // namespace troka
