/*
 * Rewrites HTML in one scan with a small tag reader. A planner is asked about each start tag, and
 * the changes are gathered as position-based edits that are applied in order to a copy of the
 * input. A stack of open elements holds, for each marked element, its new text and the pieces of
 * text directly inside it. When the element closes, one piece gets the text, or the text is
 * inserted before the end tag. translateMarkup plans from data-i18n and data-i18n-attr through a
 * lookup, and replaceElementText plans only the first element.
 */
#include "core/i18n/markup.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/html.h"
#include "base/strings.h"

namespace troka::i18n {
namespace {

// White space as HTML defines it, which leaves out the vertical tab.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trimHtmlSpace(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Whether a text piece shows nothing: white space, including the no-break spaces French
// typography puts in markup.
bool isBlank(std::string_view s) {
  static constexpr std::string_view kSpaces[] = {"&nbsp;", "&#160;", "\xC2\xA0", "\xE2\x80\xAF"};
  // Consumes HTML white space and the listed no-break forms from the front. Any other character
  // means visible text, and an empty piece counts as blank.
  while (!s.empty()) {
    if (isSpace(s.front())) {
      s.remove_prefix(1);
      continue;
    }
    const auto space = std::find_if(std::begin(kSpaces), std::end(kSpaces),
                                    [&](std::string_view sp) { return s.starts_with(sp); });
    if (space == std::end(kSpaces)) return false;
    s.remove_prefix(space->size());
  }
  return true;
}

bool isVoidElement(std::string_view name) {
  static constexpr std::string_view kVoid[] = {"area",  "base",   "br",    "col",  "embed",
                                               "hr",    "img",    "input", "link", "meta",
                                               "param", "source", "track", "wbr",  "keygen"};
  return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}

// Elements whose content is text up to their own end tag, never markup.
bool isRawTextElement(std::string_view name) {
  return name == "script" || name == "style" || name == "textarea" || name == "title";
}

// Decodes the entities our HTML builder writes into attribute values.
std::string decodeEntities(std::string_view s) {
  // A single pass decodes only the listed entities and keeps any other '&'. Decoded characters are
  // not read again, so "&amp;lt;" becomes "&lt;".
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},   {"&quot;", '"'},
      {"&#39;", '\''}, {"&#x27;", '\''}, {"&apos;", '\''}};
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    bool decoded = false;
    if (s[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (s.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) out += s[i++];
  }
  return out;
}

// A name we are willing to write an attribute under. Event handlers ("onclick") are refused: a
// translated text must never become script.
bool isWritableAttributeName(std::string_view name) {
  // A name starts with a letter or '_' and holds only letters, digits, '-', '_', ':' and '.'.
  if (name.empty() || !(isAlpha(name[0]) || name[0] == '_')) return false;
  for (char c : name) {
    if (!(isAlpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.')) {
      return false;
    }
  }
  // Any name whose first two letters are "on", in either case, is refused, so "OnClick" is refused
  // too.
  return asciiLower(name.substr(0, 2)) != "on";
}

// The offsets are positions in the scanned HTML; an attribute without a value gets an empty span
// at nameEnd.
struct Attribute {
  std::string name;            // lower case
  std::string value;           // entities decoded
  std::size_t nameEnd = 0;     // where `="…"` goes when the attribute has no value
  std::size_t valueBegin = 0;  // raw value span, quotes included
  std::size_t valueEnd = 0;
  bool hasValue = false;
};

struct StartTag {
  std::string name;
  std::vector<Attribute> attributes;
  std::size_t insertAt = 0;  // where new attributes go: before '>' or '/>'
  bool selfClosing = false;

  // Names are compared in lower case, as parseStartTag stores them, and the first attribute with
  // the name wins.
  const Attribute* find(std::string_view attributeName) const {
    for (const Attribute& a : attributes) {
      if (a.name == attributeName) return &a;
    }
    return nullptr;
  }
};

// Parses the start tag whose '<' is at `begin`; answers the position after its '>'.
std::size_t parseStartTag(std::string_view html, std::size_t begin, StartTag& tag) {
  const std::size_t n = html.size();
  std::size_t j = begin + 1;
  while (j < n && !isSpace(html[j]) && html[j] != '>' && html[j] != '/') ++j;
  // The tag name runs up to white space, '>' or '/' and is stored in lower case.
  tag.name = asciiLower(html.substr(begin + 1, j - begin - 1));
  while (true) {
    while (j < n && isSpace(html[j])) ++j;
    // A tag cut off by the end of input uses the end as its insertion point and consumes
    // everything.
    if (j >= n) {
      tag.insertAt = n;
      return n;
    }
    if (html[j] == '>') {
      tag.insertAt = j;
      return j + 1;
    }
    if (html[j] == '/') {
      if (j + 1 < n && html[j + 1] == '>') {
        tag.selfClosing = true;
        tag.insertAt = j;
        return j + 2;
      }
      // A '/' that is not followed by '>' is skipped, as in <a / href="x">.
      ++j;
      continue;
    }
    Attribute attribute;
    const std::size_t nameBegin = j++;  // a leading '=' belongs to the name
    while (j < n && !isSpace(html[j]) && html[j] != '>' && html[j] != '/' && html[j] != '=') ++j;
    attribute.name = asciiLower(html.substr(nameBegin, j - nameBegin));
    attribute.nameEnd = j;
    std::size_t k = j;
    while (k < n && isSpace(html[k])) ++k;
    // White space may surround the '='.
    if (k < n && html[k] == '=') {
      ++k;
      while (k < n && isSpace(html[k])) ++k;
      attribute.hasValue = true;
      attribute.valueBegin = k;
      if (k < n && (html[k] == '"' || html[k] == '\'')) {
        // A quoted value ends at the next matching quote; an unclosed one runs to the end of the
        // input.
        const std::size_t close = html.find(html[k], k + 1);
        const std::size_t valueEnd = close == std::string_view::npos ? n : close;
        attribute.value = decodeEntities(html.substr(k + 1, valueEnd - k - 1));
        j = close == std::string_view::npos ? n : close + 1;
      } else {
        // An unquoted value ends at white space or '>', so a '/' stays in it, as in href=a/b.
        std::size_t e = k;
        while (e < n && !isSpace(html[e]) && html[e] != '>') ++e;
        attribute.value = decodeEntities(html.substr(k, e - k));
        j = e;
      }
      attribute.valueEnd = j;
    } else {
      attribute.valueBegin = attribute.valueEnd = attribute.nameEnd;
    }
    tag.attributes.push_back(std::move(attribute));
  }
}

// Finds "</name" in any case, followed by white space, '>', '/' or the end of input, so
// "</scripts>" does not close "script". With no match it answers the end of input, and the raw
// text then runs to the end.
std::size_t findEndTag(std::string_view html, std::string_view name, std::size_t from) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos;
       at = html.find("</", at + 2)) {
    if (asciiLower(html.substr(at + 2, name.size())) != name) continue;
    const std::size_t after = at + 2 + name.size();
    if (after >= html.size() || isSpace(html[after]) || html[after] == '>' || html[after] == '/') {
      return at;
    }
  }
  return html.size();
}

// A set text replaces the element's content, and each attribute pair is written into its start
// tag.
struct ElementPlan {
  std::optional<std::string> text;
  std::vector<std::pair<std::string, std::string>> attributes;  // name → text, names unique
};

using Planner = std::function<std::optional<ElementPlan>(const StartTag&, int elementIndex)>;

// Replaces `length` bytes at `at` with `text`; a length of 0 inserts.
struct Edit {
  std::size_t at;
  std::size_t length;
  std::string text;
};

struct OpenElement {
  std::string name;
  std::optional<std::string> text;  // the text this element receives, when it is marked
  std::vector<std::pair<std::size_t, std::size_t>> textPieces;  // direct text, [begin, end)
};

// The escaped text goes into the first non-blank direct piece, or into the last piece when all are
// blank. Other non-blank pieces are deleted and blank ones are kept, so spacing and child elements
// stay. For <p>Hi <b>x</b> there</p>, "Hi " becomes the text and " there" is removed, while "x"
// belongs to b. With no direct text, the text is inserted just before the end tag.
void addTextEdits(const OpenElement& element, std::size_t closeAt, std::string_view html,
                  std::vector<Edit>& edits) {
  std::string escaped = escapeHTML(*element.text);
  const auto& pieces = element.textPieces;
  if (pieces.empty()) {
    edits.push_back({closeAt, 0, std::move(escaped)});
    return;
  }
  std::size_t target = pieces.size() - 1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!isBlank(html.substr(pieces[i].first, pieces[i].second - pieces[i].first))) {
      target = i;
      break;
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto [begin, end] = pieces[i];
    if (i == target) {
      edits.push_back({begin, end - begin, escaped});
    } else if (!isBlank(html.substr(begin, end - begin))) {
      edits.push_back({begin, end - begin, ""});
    }
  }
}

// An attribute with a value has its whole value span replaced, quotes included. One without a
// value gets ="…" right after its name, and a missing one is added before '>' or '/>'.
void addAttributeEdits(const StartTag& tag, const ElementPlan& plan, std::vector<Edit>& edits) {
  for (const auto& [name, text] : plan.attributes) {
    const std::string quoted = "\"" + escapeHTML(text) + "\"";
    const Attribute* existing = tag.find(name);
    if (existing && existing->hasValue) {
      edits.push_back({existing->valueBegin, existing->valueEnd - existing->valueBegin, quoted});
    } else if (existing) {
      edits.push_back({existing->nameEnd, 0, "=" + quoted});
    } else {
      edits.push_back({tag.insertAt, 0, " " + name + "=" + quoted});
    }
  }
}

MarkupTranslation rewrite(std::string_view html, const Planner& plan) {
  const std::size_t n = html.size();
  std::vector<Edit> edits;
  std::vector<OpenElement> open;
  int elementIndex = 0;
  int translated = 0;

  // Text counts only for the innermost open element, and only when that element is marked; text
  // inside a child belongs to the child.
  const auto addText = [&](std::size_t begin, std::size_t end) {
    if (begin >= end || open.empty() || !open.back().text) return;
    auto& pieces = open.back().textPieces;
    if (!pieces.empty() && pieces.back().second == begin) {
      pieces.back().second = end;  // "a < b": a lone '<' does not split the text
    } else {
      pieces.emplace_back(begin, end);
    }
  };
  // `at` is the start of the end tag, or the end of the input, so inserted text lands inside the
  // element.
  const auto closeInnermost = [&](std::size_t at) {
    OpenElement element = std::move(open.back());
    open.pop_back();
    if (element.text) addTextEdits(element, at, html, edits);
  };

  std::size_t i = 0;
  while (i < n) {
    if (html[i] != '<') {
      const std::size_t next = std::min(html.find('<', i), n);
      addText(i, next);
      i = next;
      continue;
    }
    // A comment is skipped whole, so its content is never text, and it may split a text piece in
    // two.
    if (html.substr(i, 4) == "<!--") {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? n : end + 3;
      continue;
    }
    // Doctypes and processing instructions are skipped up to the next '>'.
    if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      const std::size_t end = html.find('>', i + 2);
      i = end == std::string_view::npos ? n : end + 1;
      continue;
    }
    if (i + 2 < n && html[i + 1] == '/' && isAlpha(html[i + 2])) {
      std::size_t j = i + 2;
      while (j < n && !isSpace(html[j]) && html[j] != '>' && html[j] != '/') ++j;
      const std::string name = asciiLower(html.substr(i + 2, j - i - 2));
      const std::size_t end = html.find('>', j);
      // An end tag closes its element and every element left open inside it; a stray one is
      // ignored, as a browser does.
      for (std::size_t k = open.size(); k-- > 0;) {
        // The stack is searched from the innermost element outward, so nested elements of the same
        // name close one at a time.
        if (open[k].name != name) continue;
        while (open.size() > k) closeInnermost(i);
        break;
      }
      i = end == std::string_view::npos ? n : end + 1;
      continue;
    }
    if (i + 1 < n && isAlpha(html[i + 1])) {
      StartTag tag;
      i = parseStartTag(html, i, tag);
      const bool isVoid = tag.selfClosing || isVoidElement(tag.name);
      // Every start tag, void ones included, takes the next index; replaceElementText depends on
      // this to find the first element.
      std::optional<ElementPlan> elementPlan = plan(tag, elementIndex++);
      if (elementPlan) {
        ++translated;
        addAttributeEdits(tag, *elementPlan, edits);
      }
      // A void or self-closing element never holds text, so only its attributes can change.
      if (isVoid) continue;
      open.push_back({tag.name, elementPlan ? elementPlan->text : std::nullopt, {}});
      if (isRawTextElement(tag.name)) {
        // The content of a raw text element becomes text of that element and is skipped whole, so
        // a '<' inside a script or textarea opens no tag.
        const std::size_t close = findEndTag(html, tag.name, i);
        addText(i, close);
        i = close;
      }
      continue;
    }
    // A '<' that begins no tag is text, and addText merges it with the text around it.
    addText(i, i + 1);
    ++i;
  }
  while (!open.empty()) closeInnermost(n);

  // The stable sort keeps edits at the same position in the order they were made, for example
  // several new attributes before one '>'.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.at < b.at; });
  MarkupTranslation result;
  result.translated = translated;
  // The reserve is only a size guess; the string grows as needed.
  result.html.reserve(n + n / 8);
  std::size_t copied = 0;
  // Each edit copies the untouched input up to its position, then its own text, and then skips the
  // bytes it replaces.
  for (const Edit& edit : edits) {
    result.html.append(html.substr(copied, edit.at - copied));
    result.html += edit.text;
    copied = edit.at + edit.length;
  }
  result.html.append(html.substr(copied));
  return result;
}

// Reads "placeholder:common.search;title" into (attribute, key) pairs, skipping pairs without a
// colon or with an empty side; a later pair for the same attribute replaces an earlier one.
std::vector<std::pair<std::string, std::string>> parseAttributeKeys(std::string_view list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!list.empty()) {
    const std::size_t semicolon = list.find(';');
    const std::string_view item = list.substr(0, semicolon);
    list = semicolon == std::string_view::npos ? "" : list.substr(semicolon + 1);
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = asciiLower(trimHtmlSpace(item.substr(0, colon)));
    const std::string_view key = trimHtmlSpace(item.substr(colon + 1));
    if (name.empty() || key.empty() || !isWritableAttributeName(name)) continue;
    // Removing the earlier pair moves the attribute to the end, so "Title : a ; title:b" gives the
    // single pair ("title", "b").
    std::erase_if(pairs, [&](const auto& pair) { return pair.first == name; });
    pairs.emplace_back(name, std::string(key));
  }
  return pairs;
}

}  // namespace

MarkupTranslation translateMarkup(std::string_view html, const TextLookup& lookup) {
  return rewrite(html, [&](const StartTag& tag, int) -> std::optional<ElementPlan> {
    const Attribute* textKey = tag.find("data-i18n");
    const Attribute* attributeKeys = tag.find("data-i18n-attr");
    ElementPlan plan;
    // A blank data-i18n is ignored, and the key is trimmed before the lookup.
    if (textKey && !trimHtmlSpace(textKey->value).empty())
      plan.text = lookup(trimHtmlSpace(textKey->value));
    if (attributeKeys) {
      for (auto& [name, key] : parseAttributeKeys(attributeKeys->value)) {
        plan.attributes.emplace_back(std::move(name), lookup(key));
      }
    }
    // An element whose marks give nothing to write is left alone and is not counted in translated.
    if (!plan.text && plan.attributes.empty()) return std::nullopt;
    return plan;
  });
}

std::string replaceElementText(std::string_view elementHtml, std::string_view text) {
  return rewrite(elementHtml,
                 [&](const StartTag&, int index) -> std::optional<ElementPlan> {
                   // Only the first start tag, index 0, gets the text; every later element stays
                   // as it is.
                   if (index != 0) return std::nullopt;
                   return ElementPlan{std::string(text), {}};
                 })
      .html;
}

}  // namespace troka::i18n
