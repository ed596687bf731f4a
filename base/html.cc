/*
 * Builds HTML strings for views. Text and attribute values are entity-escaped, and URL attributes
 * are checked by isSafeUrl. Html appends every piece to one growing string that str or take hands
 * back.
 */
#include "base/html.h"

#include "base/strings.h"

namespace troka {
namespace {

void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// The attributes whose values isSafeUrl checks before they are written.
bool isUrlAttribute(std::string_view name) {
  return name == "src" || name == "href" || name == "poster" || name == "action" ||
         name == "xlink:href" || name == "formaction";
}

}  // namespace

std::string escapeHTML(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  appendEscaped(out, text);
  return out;
}

bool isSafeUrl(std::string_view url) {
  // Browsers ignore leading spaces and control characters and tabs inside a scheme.
  std::string cleaned;
  // Every byte at or below 0x20 is dropped, not only leading ones, so " java\tscript:" reads as
  // "javascript:".
  for (char c : url) {
    if (static_cast<unsigned char>(c) > 0x20) cleaned += c;
  }
  const std::string lower = asciiLower(cleaned);
  const auto colon = lower.find(':');
  const auto slash = lower.find_first_of("/?#");
  // A colon after the first / ? or # belongs to the path or query, so "/a?x=b:c" has no scheme and
  // passes.
  if (colon == std::string::npos || (slash != std::string::npos && slash < colon)) {
    return true;  // no scheme: a path on this site
  }
  const std::string_view scheme(lower.data(), colon);
  if (scheme == "http" || scheme == "https" || scheme == "blob" || scheme == "troka") return true;
  // Of the other schemes, only data addresses of images pass. "data:text/html,…" and
  // "javascript:…" return false.
  return lower.rfind("data:image/", 0) == 0;
}

void Html::attrs(std::initializer_list<Attr> list) {
  for (const Attr& a : list) {
    // Without a value, a flag attribute writes its bare name and any other attribute is left out.
    if (!a.value) {
      if (a.flag) {
        out_ += ' ';
        out_ += a.name;
      }
      continue;
    }
    out_ += ' ';
    out_ += a.name;
    out_ += "=\"";
    if (isUrlAttribute(a.name) && !isSafeUrl(*a.value)) {
      // An unsafe address is written as "#" in place of the value.
      out_ += '#';
    } else {
      appendEscaped(out_, *a.value);
    }
    out_ += '"';
  }
}

Html& Html::open(std::string_view tag, std::initializer_list<Attr> list) {
  out_ += '<';
  out_ += tag;
  attrs(list);
  out_ += '>';
  return *this;
}

Html& Html::close(std::string_view tag) {
  out_ += "</";
  out_ += tag;
  out_ += '>';
  return *this;
}

// Writes exactly what open writes, with no closing slash.
Html& Html::empty(std::string_view tag, std::initializer_list<Attr> list) { return open(tag, list); }

Html& Html::element(std::string_view tag, std::initializer_list<Attr> list, std::string_view t) {
  open(tag, list);
  appendEscaped(out_, t);
  return close(tag);
}

Html& Html::text(std::string_view t) {
  appendEscaped(out_, t);
  return *this;
}

Html& Html::rawHtml(std::string_view markup) {
  out_ += markup;
  return *this;
}

}  // namespace troka
