#pragma once
// Translation of marked elements in HTML the core renders:
//   <button data-i18n="common.save"><i class="icon"></i> Enregistrer</button>
//   <input data-i18n-attr="placeholder:common.search;title:common.search">
// A data-i18n element gets its direct text replaced by the text of its key; a data-i18n-attr
// element gets each named attribute set to the text of its key ("name:key" pairs separated by
// ";", pairs without a colon or with an empty side are skipped). Inserted texts are escaped.
//
// The scanner expects the markup our HTML builder writes: it tolerates quoted attribute values
// holding '>', void and self-closed elements, comments, raw text (script, style, textarea, title)
// and stray end tags, but it is not a full HTML5 parser (no implied end tags such as </p>).

#include <functional>
#include <string>
#include <string_view>

namespace troka::i18n {

struct MarkupTranslation {
  std::string html;
  int translated = 0;  // elements that carried data-i18n or data-i18n-attr
};

using TextLookup = std::function<std::string(std::string_view key)>;

// Rewrites `html`, translating every marked element through `lookup`.
MarkupTranslation translateMarkup(std::string_view html, const TextLookup& lookup);

// Gives `text` to the first element of `elementHtml`: the first direct text piece that is not
// blank (the last piece when all are blank) receives it and every other non-blank direct piece is
// emptied; child elements (icons) stay. An element without direct text gets the text appended
// before its end tag. Markup without an element, or whose first element is void, is returned
// unchanged.
std::string replaceElementText(std::string_view elementHtml, std::string_view text);

}  // namespace troka::i18n
