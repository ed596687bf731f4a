#pragma once
// Plural categories ("zero", "one", "two", "few", "many", "other") of a language, from ICU's
// CLDR plural rules. French puts 0 and 1 in "one"; English and Turkish only 1.
// Not thread-safe: one selector belongs to one translation layer.

#include <memory>
#include <string>
#include <string_view>

namespace troka::i18n {

class PluralSelector {
 public:
  // Loads the rules of `language` ("fr", "en-GB"). When ICU cannot provide them, the selector
  // answers "one" for 1 and "other" for every other number.
  explicit PluralSelector(std::string_view language);
  ~PluralSelector();
  PluralSelector(const PluralSelector&) = delete;
  PluralSelector& operator=(const PluralSelector&) = delete;

  const std::string& language() const { return language_; }
  std::string category(double n) const;

 private:
  struct Rules;
  std::string language_;
  std::unique_ptr<Rules> rules_;  // null when ICU failed
};

}  // namespace troka::i18n
