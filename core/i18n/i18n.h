#pragma once
// The translation layer of one page: every text the user sees is looked up by key in the active
// language's table, with French as the reference and fallback.
//
// Adding a text:
//   1. Pick its key. A named key is a family prefix, a dot and a name ("settings.langNote",
//      "common.save"); otherwise take the hash key of the French text:
//        tools/i18n_key.py "Connexion en cours…"   → x.9122ea5f
//      A hash key is made once: when the French wording changes later, the key stays.
//      Plurals are two keys "<key>__one" and "<key>__other" looked up with a numeric {n}.
//   2. Add the key with its text to all five tables core/locales/{fr,en,es,it,tr}.json (the tests
//      refuse tables whose key sets differ, empty texts, and keys the code uses that French lacks).
//   3. Call it with the French text as the fallback, in views:
//        i18n._tkT("x.9122ea5f", "Connexion en cours…")
//      and in markup:
//        {"data-i18n", "common.save"}   {"data-i18n-attr", "placeholder:common.search"}
//
// Each page core owns one TROKA_I18N (each page has its own language); the shipped tables are
// immutable data shared by all of them. Not thread-safe: use an instance from its core's thread.

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/i18n/locale_tables.h"
#include "core/i18n/params.h"
#include "core/i18n/plural.h"

namespace troka {

using i18n::Params;

struct Language {
  std::string_view code;
  std::string_view nativeName;
  std::string_view englishName;
  std::string_view locale;
};

// What a language change asks of the core around the layer. Every hook is optional.
struct I18nHooks {
  // Writes `value` under the local key `key` (STORAGE_KEY). False when the store refused it.
  std::function<bool(std::string_view key, std::string_view value)> store;
  // Raises a named core event ("troka-lang-changed", with the new code). The core answers it by
  // marking the page's language and re-rendering its markup.
  std::function<void(std::string_view event, std::string_view code)> emit;
  // Saves the running match before the application reloads.
  std::function<void()> persistCurrentMatch;
  // Reloads the application after `delay` (the core schedules it on its Scheduler).
  std::function<void(std::chrono::milliseconds delay)> reload;
};

struct SetLangOptions {
  bool noReload = false;
};

class TROKA_I18N {
 public:
  // In the order of the language picker.
  static constexpr std::array<Language, 5> LANGS{{
      {"fr", "Français", "French", "fr-FR"},
      {"en", "English", "English", "en-GB"},
      {"es", "Español", "Spanish", "es-ES"},
      {"it", "Italiano", "Italian", "it-IT"},
      {"tr", "Türkçe", "Turkish", "tr-TR"},
  }};
  static constexpr std::array<std::string_view, 5> CODES{"fr", "en", "es", "it", "tr"};
  static constexpr std::string_view FALLBACK = "fr";
  static constexpr std::string_view STORAGE_KEY = "troka_lang";
  static constexpr std::string_view LANG_CHANGED_EVENT = "troka-lang-changed";
  static constexpr std::chrono::milliseconds RELOAD_DELAY{60};

  // `tables` must outlive the layer. The active language is FALLBACK until init().
  explicit TROKA_I18N(const i18n::LocaleTables& tables = i18n::builtinLocaleTables(),
                      I18nHooks hooks = {});

  // Replaces the hooks given at construction (a core may create the layer before its store).
  void setHooks(I18nHooks hooks) { hooks_ = std::move(hooks); }

  static bool isCode(std::string_view code);
  // The language of `code`; nullptr when it is not one of CODES.
  static const Language* language(std::string_view code);

  // Adds the texts of `table` to language `code`, overwriting keys already present; only this
  // layer sees them. (Not `register`: that is a reserved word in C++.)
  void registerTable(std::string_view code, const i18n::LocaleTable& table);

  // Chooses the language at start (see detect) and makes it active; answers its code.
  std::string init(std::optional<std::string_view> storedLang,
                   std::span<const std::string> hostLanguages);

  // The stored choice when it is one of CODES; otherwise the first host language whose lower-case
  // part before "-" is one of CODES ("es-MX" → "es"); otherwise FALLBACK. A store that could not
  // be read passes nullopt.
  static std::string detect(std::optional<std::string_view> storedLang,
                            std::span<const std::string> hostLanguages);

  // The text of `key` in the active language. With a numeric "n" in `params`, the plural form of
  // the language's category for n is tried first ("<key>__few"), then "<key>__other", each in the
  // active table and then in French. Otherwise, or when no plural form exists: the key in the
  // active table, in French, else the key itself. "{name}" placeholders with a value in `params`
  // are filled. An empty key gives "".
  std::string t(std::string_view key, const Params& params = {}) const;

  // Whether `key` is in the table of `code` (the active language when empty).
  bool has(std::string_view key, std::string_view code = {}) const;

  // The text of `key` when the active table has it or one of its plural forms, else `fallback`
  // (the key itself when absent), placeholders filled either way. A key that has only plural
  // forms, asked without a numeric n, also answers the fallback rather than the bare key.
  std::string trokaT(std::string_view key, std::optional<std::string_view> fallback = std::nullopt,
                     const Params& params = {}) const;
  // The lookup every view uses; the layer always exists here, so it is trokaT.
  std::string _tkT(std::string_view key, std::optional<std::string_view> fallback = std::nullopt,
                   const Params& params = {}) const {
    return trokaT(key, fallback, params);
  }

  // Translates the marked elements of `html` (data-i18n, data-i18n-attr; see markup.h). When
  // `translated` is given it receives the number of marked elements.
  std::string apply(std::string_view html, int* translated = nullptr) const;
  // Gives `text` to the first element of `elementHtml`, keeping its child elements.
  static std::string applyText(std::string_view elementHtml, std::string_view text);

  const std::string& getLang() const { return lang_; }

  // Switches to `code`. Unknown code: false, nothing changes. Otherwise the code becomes active,
  // is stored under STORAGE_KEY (a refused write is logged and the change still holds for this
  // run) and LANG_CHANGED_EVENT is raised; when the code really changed and options.noReload is
  // not set, the running match is saved and a reload requested after RELOAD_DELAY. Answers true.
  bool setLang(std::string_view code, SetLangOptions options = {});

  static constexpr bool isRTL() { return false; }
  // The active language's locale ("fr-FR", "en-GB"…).
  std::string_view locale() const { return localeOf(lang_); }
  // The locale of `code`; "fr-FR" for an unknown code.
  static std::string_view localeOf(std::string_view code);
  std::string_view TROKA_LOCALE() const { return locale(); }
  std::string_view _tkLoc() const { return locale(); }

 private:
  const std::string* find(std::string_view code, std::string_view key) const;
  // The text `t` would show before placeholders; nullptr when only the key itself is left.
  const std::string* lookup(std::string_view key, const Params& params) const;
  std::string pluralCategory(double n) const;

  const i18n::LocaleTables* tables_;
  I18nHooks hooks_;
  std::string lang_{FALLBACK};
  std::map<std::string, i18n::LocaleTable, std::less<>> registered_;
  mutable std::unique_ptr<i18n::PluralSelector> plural_;  // of lang_, made on first plural
};

}  // namespace troka
