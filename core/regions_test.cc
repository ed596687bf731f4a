/*
 * Tests RegionTree on a small page: a root holding a title and a list region, which holds one line
 * region per string in `lines`. Each render function increments `renders`, so a test can count how
 * many regions were redrawn, and update() passes no finish function, so markup comes out as
 * rendered. The tests cover the first full send, one marked line, an unmarked redraw, lines added
 * and removed, a page that lost its markup, and a slot outside any update.
 */
#include "core/regions.h"

#include <gtest/gtest.h>

#include "base/html.h"

namespace troka {
namespace {

// A page of 3 lines under a list under the root, each line's text held in `lines`.
struct Page {
  RegionTree tree;
  std::vector<std::string> lines{"a", "b", "c"};
  std::string title = "T";
  int renders = 0;

  Page() {
    tree.addRoot("root", "div", [this](Html& h) {
      ++renders;
      h.open("div", {{"id", "root"}}).element("h1", {}, title);
      tree.slot(h, "list", "ul", [this](Html& h) {
        ++renders;
        h.open("ul", {{"id", "list"}});
        for (std::size_t i = 0; i < lines.size(); ++i) {
          const std::string id = "line-" + std::to_string(i);
          // i and id are captured by value, so each line's render still reads its own entry when
          // it runs later, alone.
          tree.slot(h, id, "li", [this, i, id](Html& h) {
            ++renders;
            h.element("li", {{"id", id}}, lines[i]);
          });
        }
        h.close("ul");
      });
      h.close("div");
    });
  }
  // With no finish function, each region's markup is kept exactly as rendered.
  std::vector<RegionTree::Morph> update() { return tree.update(nullptr); }
};

TEST(RegionTreeTest, FirstUpdateSendsTheRootWholeWithEveryRegionInlined) {
  Page page;
  const auto morphs = page.update();
  ASSERT_EQ(morphs.size(), 1u);
  EXPECT_EQ(morphs[0].target, "#root");
  EXPECT_TRUE(morphs[0].full);
  EXPECT_EQ(morphs[0].html,
            "<div id=\"root\"><h1>T</h1><ul id=\"list\"><li id=\"line-0\">a</li>"
            "<li id=\"line-1\">b</li><li id=\"line-2\">c</li></ul></div>");
  EXPECT_EQ(page.tree.composed("root"), morphs[0].html);
}

TEST(RegionTreeTest, AnInvalidatedRegionAloneIsRenderedAndSent) {
  Page page;
  page.update();
  page.renders = 0;
  page.lines[1] = "B";
  page.tree.invalidate("line-1");

  const auto morphs = page.update();

  // Only the marked line's function runs, so renders goes from 0 to 1: neither the root nor the
  // list is redrawn.
  EXPECT_EQ(page.renders, 1);
  ASSERT_EQ(morphs.size(), 1u);
  EXPECT_EQ(morphs[0].target, "#line-1");
  EXPECT_EQ(morphs[0].html, "<li id=\"line-1\">B</li>");
  EXPECT_NE(page.tree.composed("root").find(">B</li>"), std::string::npos);
}

TEST(RegionTreeTest, WithoutMarksEveryRegionIsRedrawnButOnlyChangesTravel) {
  Page page;
  page.update();
  // The unmarked update redraws everything, but each markup equals what was sent, so no morph goes
  // out.
  EXPECT_TRUE(page.update().empty());

  page.title = "U";
  const auto morphs = page.update();
  ASSERT_EQ(morphs.size(), 1u);
  EXPECT_EQ(morphs[0].target, "#root");
  // The parent keeps its children as stubs: the page leaves them as they are.
  EXPECT_EQ(morphs[0].html, "<div id=\"root\"><h1>U</h1>" + RegionTree::stub("list", "ul") + "</div>");
}

TEST(RegionTreeTest, ANewChildTravelsInsideItsParentAndARemovedOneIsForgotten) {
  Page page;
  page.update();
  page.lines.push_back("d");
  page.tree.invalidate("list");

  auto morphs = page.update();
  ASSERT_EQ(morphs.size(), 1u);
  EXPECT_EQ(morphs[0].target, "#list");
  // The new line-3 is inlined whole, while the lines already on the page stay as stubs.
  EXPECT_NE(morphs[0].html.find("<li id=\"line-3\">d</li>"), std::string::npos);
  EXPECT_NE(morphs[0].html.find(RegionTree::stub("line-0", "li")), std::string::npos);

  page.lines.pop_back();
  page.tree.invalidate("list");
  page.update();
  // Once the list's render no longer places line-3, it is forgotten and counts as off the page.
  EXPECT_FALSE(page.tree.onPage("line-3"));
  // Back again: the page no longer has it, so it comes whole with its parent.
  page.lines.push_back("e");
  page.tree.invalidate("list");
  morphs = page.update();
  ASSERT_EQ(morphs.size(), 1u);
  EXPECT_NE(morphs[0].html.find("<li id=\"line-3\">e</li>"), std::string::npos);
}

TEST(RegionTreeTest, APageThatLostItsMarkupGetsEverythingAgain) {
  Page page;
  page.update();
  page.tree.forgetPage();
  const auto morphs = page.update();
  ASSERT_EQ(morphs.size(), 1u);
  // After forgetPage the root is flagged full again and carries every line inlined.
  EXPECT_TRUE(morphs[0].full);
  EXPECT_NE(morphs[0].html.find("<li id=\"line-2\">c</li>"), std::string::npos);
}

TEST(RegionTreeTest, OutsideAnUpdateASlotRendersInline) {
  RegionTree tree;
  Html h;
  tree.slot(h, "x", "p", [](Html& h) { h.element("p", {{"id", "x"}}, "<&>"); });
  // No update is running, so the region is drawn inline, and Html escapes its text.
  EXPECT_EQ(h.str(), "<p id=\"x\">&lt;&amp;&gt;</p>");
}

}  // namespace
}  // namespace troka
