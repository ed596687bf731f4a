/*
 * Tests the HTML helpers. It checks escapeHTML on plain strings and the Html builder, which
 * escapes text and attribute values but passes rawHtml through untouched. It also checks boolean
 * and absent attributes, and isSafeUrl together with what the builder writes for an address it
 * refuses.
 */
#include "base/html.h"

#include <gtest/gtest.h>

namespace troka {
namespace {

TEST(EscapeHtmlTest, ReplacesTheFiveSpecialCharacters) {
  const struct { const char* in; const char* expected; } kCases[] = {
      {"", ""},
      {"Équipe A", "Équipe A"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"l'équipe \"bleue\"", "l&#39;équipe &quot;bleue&quot;"},
      {"&amp;", "&amp;amp;"},  // already escaped text is escaped again, never trusted
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escapeHTML(c.in), c.expected);
  }
}

TEST(HtmlTest, EscapesTextAndAttributesButNotRawMarkup) {
  Html h;
  // The class value tries to close its quote and start an onclick attribute. Escaping its quote
  // marks keeps it inside one attribute value.
  h.open("div", {{"class", "a\" onclick=\"x"}, {"title", "<b>"}})
      .text("<i>")
      .rawHtml("<svg></svg>")
      .close("div");
  EXPECT_EQ(h.str(),
            "<div class=\"a&quot; onclick=&quot;x\" title=\"&lt;b&gt;\">&lt;i&gt;<svg></svg></div>");
}

TEST(HtmlTest, BooleanAndMissingAttributes) {
  Html h;
  // A false when() and an empty optional both leave the attribute out entirely, while a true
  // when() prints the bare name with no value.
  h.empty("input", {Attr::when("disabled", true), Attr::when("hidden", false),
                    {"value", std::optional<std::string_view>()}});
  EXPECT_EQ(h.str(), "<input disabled>");
}

TEST(HtmlTest, UnsafeAddressesAreReplaced) {
  // The refused cases include mixed case, a leading space and a tab inside the scheme. A data:
  // address is refused unless its type is an image.
  const struct { const char* url; bool safe; } kCases[] = {
      {"https://example.org/logo.png", true},
      {"http://x", true},
      {"/assets/logo.svg", true},
      {"logo.png", true},
      {"#top", true},
      {"data:image/png;base64,AAAA", true},
      {"javascript:alert(1)", false},
      {" JaVa\tScript:alert(1)", false},
      {"data:text/html,<b>", false},
      {"vbscript:x", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(isSafeUrl(c.url), c.safe);
    Html h;
    h.empty("img", {{"src", c.url}});
    // A refused address is written as src="#" rather than dropped, and an accepted one never
    // produces that text.
    EXPECT_EQ(h.str().find("src=\"#\"") != std::string::npos, !c.safe);
  }
}

}  // namespace
}  // namespace troka
