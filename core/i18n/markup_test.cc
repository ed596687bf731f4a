/*
 * Tests translateMarkup and the language layer's apply and applyText against exact output strings.
 * fakeLookup returns each key wrapped in '<', '&' and '>', so every expected string also shows
 * that inserted text is escaped. The first table checks where an element's text lands, and that
 * quoted '>', comments, script content, stray end tags and void or self-closed elements do not
 * mislead the scanner. The second table checks data-i18n-attr lists. The last test runs a
 * TROKA_I18N set to "es" and checks both the output and the element count.
 */
#include "core/i18n/markup.h"

#include <gtest/gtest.h>

#include "core/i18n/i18n.h"

namespace troka::i18n {
namespace {

// Texts that must come out escaped.
std::string fakeLookup(std::string_view key) { return "<" + std::string(key) + "&>"; }

// In "all blank", both " " and "&nbsp;\n" count as blank, so only the last piece takes the text
// and the leading space stays. In the nested case, the outer div's only direct piece is "A", and
// the stray </em> is copied through. "unclosed at the end" shows that text is replaced even
// without an end tag.
TEST(MarkupTest, TextGoesToTheFirstNonBlankDirectPiece) {
  const struct {
    std::string_view name;
    std::string_view html;
    std::string_view expected;
  } kCases[] = {
      {"icon kept", R"(<button data-i18n="k"><i class="icon"></i> Enregistrer</button>)",
       R"(<button data-i18n="k"><i class="icon"></i>&lt;k&amp;&gt;</button>)"},
      {"other pieces emptied, child text untouched", R"(<p data-i18n="k">Un <b>deux</b> trois</p>)",
       R"(<p data-i18n="k">&lt;k&amp;&gt;<b>deux</b></p>)"},
      {"all blank: the last piece", "<p data-i18n=\"k\"> <i></i>&nbsp;\n</p>",
       R"(<p data-i18n="k"> <i></i>&lt;k&amp;&gt;</p>)"},
      {"no piece: appended", R"(<span data-i18n="k"><i></i></span>)",
       R"(<span data-i18n="k"><i></i>&lt;k&amp;&gt;</span>)"},
      {"'>' in a quoted value, comment with markup inside",
       R"(<a title="a>b" data-i18n='k'><!-- <b data-i18n="z"> -->old<br>x</a>)",
       R"(<a title="a>b" data-i18n='k'><!-- <b data-i18n="z"> -->&lt;k&amp;&gt;<br></a>)"},
      {"nested marked elements, stray end tag",
       R"(<div data-i18n="a">A</em><span data-i18n="b">B</span></div>)",
       R"(<div data-i18n="a">&lt;a&amp;&gt;</em><span data-i18n="b">&lt;b&amp;&gt;</span></div>)"},
      {"script content is not markup",
       R"(<div data-i18n="k"><script>s = "<b data-i18n='z'>";</script>x</div>)",
       R"(<div data-i18n="k"><script>s = "<b data-i18n='z'>";</script>&lt;k&amp;&gt;</div>)"},
      {"void and self-closed elements take no text",
       R"(<br data-i18n="k"><svg data-i18n="k"><path d="M0 0"/></svg>)",
       R"(<br data-i18n="k"><svg data-i18n="k"><path d="M0 0"/>&lt;k&amp;&gt;</svg>)"},
      {"unclosed at the end", R"(<p data-i18n="k">old)", R"(<p data-i18n="k">&lt;k&amp;&gt;)"},
  };
  // SCOPED_TRACE tags any failure with the case name, so a mismatch names its row.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translateMarkup(c.html, fakeLookup).html, c.expected);
  }
}

// New attributes are added after the existing ones, and values are rewritten in double quotes
// where they stand (alt stays first, and the bare title gains a value). The event-handler row
// expects the input unchanged: names starting with "on" in any case, and a name holding a quote,
// are not written, and "t" stays because there is no data-i18n.
TEST(MarkupTest, AttributeListSetsNamedAttributes) {
  const struct {
    std::string_view name;
    std::string_view html;
    std::string_view expected;
  } kCases[] = {
      {"pair without colon skipped", R"(<input data-i18n-attr="placeholder:common.search;title">)",
       R"(<input data-i18n-attr="placeholder:common.search;title" placeholder="&lt;common.search&amp;&gt;">)"},
      {"existing values replaced, empty sides skipped, self-closed",
       R"(<img alt='old' title data-i18n-attr=" alt : a ;title:t;:x;y:"/>)",
       R"(<img alt="&lt;a&amp;&gt;" title="&lt;t&amp;&gt;" data-i18n-attr=" alt : a ;title:t;:x;y:"/>)"},
      {"event handlers are never written",
       R"(<b data-i18n-attr="onclick:k;ONLOAD:k;x&quot;y:k">t</b>)",
       R"(<b data-i18n-attr="onclick:k;ONLOAD:k;x&quot;y:k">t</b>)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translateMarkup(c.html, fakeLookup).html, c.expected);
  }
}

// apply writes the number of marked elements through its pointer argument. applyText needs no
// instance and gives the text only to the first element, as replaceElementText does, so <p>y</p>
// is untouched.
TEST(MarkupTest, LayerTranslatesWithItsLanguageAndCounts) {
  TROKA_I18N i18n;
  ASSERT_TRUE(i18n.setLang("es", {.noReload = true}));
  int translated = 0;

  const std::string html =
      i18n.apply(R"(<div><button data-i18n="common.save">Enregistrer</button><p>x</p>)"
                 R"(<input data-i18n-attr="placeholder:common.search;title"></div>)",
                 &translated);

  EXPECT_EQ(
      html,
      R"(<div><button data-i18n="common.save">Guardar</button><p>x</p>)"
      R"(<input data-i18n-attr="placeholder:common.search;title" placeholder="Buscar"></div>)");
  // The count is 2 (button and input) because it counts elements, not keys or attributes, and the
  // skipped "title" pair does not reduce it.
  EXPECT_EQ(translated, 2);
  EXPECT_EQ(TROKA_I18N::applyText(R"(<button><i></i> Old <b>x</b> more</button><p>y</p>)", "New"),
            R"(<button><i></i>New<b>x</b></button><p>y</p>)");
}

}  // namespace
}  // namespace troka::i18n
