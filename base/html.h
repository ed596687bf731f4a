#pragma once
// The one way views write HTML. Every text and attribute value is escaped; markup that is already
// HTML goes in only through `rawHtml`, whose name makes each such place easy to find and review.
// Addresses put into `src`, `href`, `poster` and `action` are checked: http, https, data:image and
// same-site paths pass, anything else (javascript:, data:text/html…) is replaced by "#".

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace troka {

// Replaces & < > ' " by their character entities.
std::string escapeHTML(std::string_view text);

// Whether `url` may be put into a src/href attribute.
bool isSafeUrl(std::string_view url);

struct Attr {
  std::string_view name;
  std::optional<std::string_view> value;  // nullopt: attribute left out
  bool flag = false;                      // a boolean attribute written without a value

  Attr(std::string_view n, std::string_view v) : name(n), value(v) {}
  Attr(std::string_view n, const char* v) : name(n), value(std::string_view(v)) {}
  Attr(std::string_view n, const std::string& v) : name(n), value(std::string_view(v)) {}
  Attr(std::string_view n, std::optional<std::string_view> v) : name(n), value(v) {}
  // A boolean attribute ("disabled", "hidden") present when `on`.
  static Attr when(std::string_view n, bool on) {
    Attr a(n, std::optional<std::string_view>());
    a.flag = on;
    return a;
  }
};

class Html {
 public:
  Html() { out_.reserve(1024); }

  Html& open(std::string_view tag, std::initializer_list<Attr> attrs = {});
  Html& close(std::string_view tag);
  // A void element (<img>, <input>, <br>).
  Html& empty(std::string_view tag, std::initializer_list<Attr> attrs = {});
  // open + escaped text + close.
  Html& element(std::string_view tag, std::initializer_list<Attr> attrs, std::string_view text);
  Html& text(std::string_view text);
  // Appends markup as it is. Only for HTML this program produced itself (another view, an SVG chart).
  Html& rawHtml(std::string_view markup);

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void attrs(std::initializer_list<Attr> attrs);
  std::string out_;
};

}  // namespace troka
