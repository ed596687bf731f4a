/*
 * Implements TROKA_I18N's choice of language and its text lookup. init takes a stored choice, then
 * the first host language whose primary subtag is supported, then FALLBACK. Lookups check tables
 * registered at run time before the shared tables, the active language before FALLBACK, and a
 * "key__category" plural form first when params carry a numeric n. setLang switches the language
 * and uses the hooks to store it, announce it and possibly reload. The plural selector is built on
 * first use and rebuilt once the language differs.
 */
#include "core/i18n/i18n.h"

#include <algorithm>

#include "base/log.h"
#include "core/i18n/markup.h"

namespace troka {
namespace {

constexpr std::string_view kPluralCategories[] = {"zero", "one", "two", "few", "many", "other"};

// For example, key "score" with category "one" gives "score__one".
std::string pluralKey(std::string_view key, std::string_view category) {
  std::string out;
  out.reserve(key.size() + 2 + category.size());
  out.append(key).append("__").append(category);
  return out;
}

}  // namespace

// Only a pointer to `tables` is kept, so the caller must keep the tables alive while this object
// is used.
TROKA_I18N::TROKA_I18N(const i18n::LocaleTables& tables, I18nHooks hooks)
    : tables_(&tables), hooks_(std::move(hooks)) {}

bool TROKA_I18N::isCode(std::string_view code) { return language(code) != nullptr; }

const Language* TROKA_I18N::language(std::string_view code) {
  for (const Language& lang : LANGS) {
    if (lang.code == code) return &lang;
  }
  return nullptr;
}

std::string_view TROKA_I18N::localeOf(std::string_view code) {
  const Language* lang = language(code);
  // An unsupported code falls back to "fr-FR".
  return lang ? lang->locale : std::string_view("fr-FR");
}

// Registrations merge per language: a key registered again is overwritten, and earlier keys not
// named again stay.
void TROKA_I18N::registerTable(std::string_view code, const i18n::LocaleTable& table) {
  auto it = registered_.find(code);
  if (it == registered_.end())
    it = registered_.emplace(std::string(code), i18n::LocaleTable{}).first;
  for (const auto& [key, text] : table) it->second.insert_or_assign(key, text);
}

std::string TROKA_I18N::detect(std::optional<std::string_view> storedLang,
                               std::span<const std::string> hostLanguages) {
  if (storedLang && isCode(*storedLang)) return std::string(*storedLang);
  for (const std::string& host : hostLanguages) {
    // Only the lowercased primary subtag is checked, so "PT-br" is tried as "pt", and the first
    // host language with a supported primary wins.
    std::string primary = host.substr(0, host.find('-'));
    std::transform(primary.begin(), primary.end(), primary.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (isCode(primary)) return primary;
  }
  return std::string(FALLBACK);
}

std::string TROKA_I18N::init(std::optional<std::string_view> storedLang,
                             std::span<const std::string> hostLanguages) {
  lang_ = detect(storedLang, hostLanguages);
  // The selector is dropped so the next plural lookup builds one for the new language.
  plural_.reset();
  return lang_;
}

const std::string* TROKA_I18N::find(std::string_view code, std::string_view key) const {
  if (const auto it = registered_.find(code); it != registered_.end()) {
    // A registered text shadows the shared table's text for the same language and key.
    if (const auto text = it->second.find(key); text != it->second.end()) return &text->second;
  }
  return tables_->find(code, key);
}

bool TROKA_I18N::has(std::string_view key, std::string_view code) const {
  // An empty code means the active language.
  return find(code.empty() ? std::string_view(lang_) : code, key) != nullptr;
}

std::string TROKA_I18N::pluralCategory(double n) const {
  // setLang does not reset the selector, so the language comparison here rebuilds it after a
  // switch.
  if (!plural_ || plural_->language() != lang_) {
    plural_ = std::make_unique<i18n::PluralSelector>(lang_);
  }
  return plural_->category(n);
}

const std::string* TROKA_I18N::lookup(std::string_view key, const Params& params) const {
  if (const i18n::ParamValue* n = params.find("n"); n && n->isNumber()) {
    // With n present, the search order is the category form in the active language, then in
    // FALLBACK, then "other" in each. The bare key comes last. The category comes from the active
    // language's rules even for FALLBACK.
    for (const std::string& candidate :
         {pluralKey(key, pluralCategory(n->number())), pluralKey(key, "other")}) {
      if (const std::string* text = find(lang_, candidate)) return text;
      if (const std::string* text = find(FALLBACK, candidate)) return text;
    }
  }
  if (const std::string* text = find(lang_, key)) return text;
  return find(FALLBACK, key);
}

std::string TROKA_I18N::t(std::string_view key, const Params& params) const {
  if (key.empty()) return "";
  const std::string* text = lookup(key, params);
  // A missing text uses the key itself as the template, and placeholders are still filled.
  return i18n::fillPlaceholders(text ? std::string_view(*text) : key, params);
}

std::string TROKA_I18N::trokaT(std::string_view key, std::optional<std::string_view> fallback,
                               const Params& params) const {
  // Forms are checked only in the active language, across all six categories. A key that exists
  // only in FALLBACK therefore yields the caller's fallback, or the key, rather than FALLBACK's
  // text.
  const auto activeHasForm = [&] {
    if (has(key)) return true;
    return std::any_of(std::begin(kPluralCategories), std::end(kPluralCategories),
                       [&](std::string_view category) { return has(pluralKey(key, category)); });
  };
  // A plural-only key looked up without a numeric n finds no text: the caller's fallback then
  // reads better than the bare key.
  const std::string* text = !key.empty() && activeHasForm() ? lookup(key, params) : nullptr;
  return i18n::fillPlaceholders(text ? std::string_view(*text) : fallback.value_or(key), params);
}

std::string TROKA_I18N::apply(std::string_view html, int* translated) const {
  i18n::MarkupTranslation result =
      i18n::translateMarkup(html, [this](std::string_view key) { return t(key); });
  // `translated` is optional; a null pointer skips the count.
  if (translated) *translated = result.translated;
  return std::move(result.html);
}

std::string TROKA_I18N::applyText(std::string_view elementHtml, std::string_view text) {
  return i18n::replaceElementText(elementHtml, text);
}

bool TROKA_I18N::setLang(std::string_view code, SetLangOptions options) {
  if (!isCode(code)) return false;
  // `changed` is computed before the assignment. Storing and the event happen even when the code
  // is the same, but the match is persisted and the page reloads only on a real change without
  // noReload.
  const bool changed = code != lang_;
  lang_ = std::string(code);
  // A failed store is only logged: the language still switches and true is returned.
  if (hooks_.store && !hooks_.store(STORAGE_KEY, lang_)) {
    log::warn("i18n", "could not store the language choice '" + lang_ + "'");
  }
  if (hooks_.emit) hooks_.emit(LANG_CHANGED_EVENT, lang_);
  if (changed && !options.noReload) {
    if (hooks_.persistCurrentMatch) hooks_.persistCurrentMatch();
    if (hooks_.reload) hooks_.reload(RELOAD_DELAY);
  }
  return true;
}

}  // namespace troka
