/*
 * Maps a number to its plural category name for one language through ICU's PluralRules, kept
 * behind the Rules struct so ICU types stay out of the header. The constructor loads the rules
 * once, and category() only reads them.
 */
#include "core/i18n/plural.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include "base/log.h"

namespace troka::i18n {

struct PluralSelector::Rules {
  std::unique_ptr<icu::PluralRules> icu;
};

PluralSelector::PluralSelector(std::string_view language) : language_(language) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(language_, status);
  std::unique_ptr<icu::PluralRules> rules;
  // forLocale runs only after the tag parsed; an error from either step reaches the check below
  // through status.
  if (U_SUCCESS(status)) rules.reset(icu::PluralRules::forLocale(locale, status));
  if (U_FAILURE(status) || !rules) {
    log::warn("i18n", "no plural rules for '" + language_ + "': " + u_errorName(status));
    return;
  }
  rules_ = std::make_unique<Rules>(Rules{std::move(rules)});
}

PluralSelector::~PluralSelector() = default;

std::string PluralSelector::category(double n) const {
  if (!rules_) return n == 1 ? "one" : "other";
  std::string out;
  rules_->icu->select(n).toUTF8String(out);
  return out.empty() ? (n == 1 ? "one" : "other") : out;
}

}  // namespace troka::i18n
