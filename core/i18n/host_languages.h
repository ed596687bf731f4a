#pragma once
// The host's preferred languages in the form language detection reads (BCP 47 tags, most
// preferred first), from what each host offers: a browser's Accept-Language header, the desktop's
// POSIX locale.

#include <string>
#include <string_view>
#include <vector>

namespace troka::i18n {

// "de-DE,de;q=0.9,es-MX;q=0.8,*;q=0.1" → {"de-DE", "de", "es-MX"}: ordered by quality (ties keep
// the header's order), leaving out "*" and ranges with q=0. Malformed ranges are skipped.
std::vector<std::string> parseAcceptLanguage(std::string_view header);

// "fr_FR.UTF-8@euro" → "fr-FR", "tr" → "tr"; "" for "C", "POSIX" and an empty locale.
std::string languageTagFromPosixLocale(std::string_view locale);

}  // namespace troka::i18n
