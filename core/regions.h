#pragma once
// The page as a tree of regions, each one element with an id that the core can redraw and send on
// its own. A region's markup names its child regions only by a stub (`<tag id="x"
// data-stub="1"></tag>`); the page keeps the child it already shows in place of the stub, and the
// child travels in its own morph when it changed. So a tap that marks the clock and the newest
// play-by-play line dirty renders and sends those two elements, not the page.
//
// What is on the page is tracked here: a region that appears (first render, a view entered, a
// page that reconnected) is sent whole, its children inlined; a region that disappears from its
// parent is forgotten with its children. Pure: it renders through the functions it is given and
// answers the morphs to send; the caller sends them. Not thread-safe: one tree belongs to one core.

#include <functional>
#include <map>
#include <set>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

namespace troka {

class Html;

class RegionTree {
 public:
  // Writes the region's whole element: `<tag id="<id>" …>…</tag>`, with the tag given to slot().
  using Render = std::function<void(Html&)>;

  struct Morph {
    std::string target;  // "#id"
    std::string html;
    bool full = false;  // a root sent whole after the page lost what it had
  };

  // Declares a top-level region (the splash, the application root), sent in the order declared.
  void addRoot(const std::string& id, std::string_view tag, Render render);

  // Places the region `id` inside the region being rendered: writes its stub and remembers how to
  // render it alone. Outside an update (a view rendered by a test, a document) it renders the
  // region inline, so a view reads the same whether or not it is split into regions.
  void slot(Html& html, const std::string& id, std::string_view tag, Render render);

  // Marks one region for redrawing at the next update. An update with no region marked redraws
  // every region on the page (and still sends only those that changed).
  void invalidate(const std::string& id);
  // The page lost its markup (a new page, a reconnect, a resync): the next update sends the roots
  // whole.
  void forgetPage();

  // Redraws what is due and answers one morph per region whose markup changed. `finish` is applied
  // to each region's markup once rendered (translation of marked text).
  std::vector<Morph> update(const std::function<std::string(std::string)>& finish);

  // The markup the page holds now for region `id`, children inlined ("" when not on the page).
  std::string composed(const std::string& id) const;
  bool onPage(const std::string& id) const;

  // The stub standing for region `id` in its parent's markup.
  static std::string stub(const std::string& id, std::string_view tag);

 private:
  struct Region {
    std::string tag;
    Render render;
    std::string markup;                 // last rendered, children as stubs
    std::string sent;                   // what the page holds, children as stubs
    std::vector<std::string> children;  // in the order placed
    std::string parent;                 // "" for a root
    bool onPage = false;
  };

  // Brings `id` up to date; answers its composed markup when the page does not hold it yet (the
  // parent sends it inline), else "" after queueing its own morph when it changed.
  std::string visit(const std::string& id, bool all, std::vector<Morph>& out,
                    const std::function<std::string(std::string)>& finish);
  // Whether the walk must enter `id`: everything is redrawn, it is new on the page, or it or a
  // region below it is marked.
  bool due(const std::string& id, bool all) const;
  void render(const std::string& id, const std::function<std::string(std::string)>& finish);
  void forget(const std::string& id);

  std::map<std::string, Region> regions_;
  std::vector<std::string> roots_;
  std::set<std::string> dirty_;
  std::set<std::string> onDirtyPath_;  // marked regions and their ancestors, during an update
  struct Placing {
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
  };
  Placing* placing_ = nullptr;  // children of the region being rendered
  bool pageLost_ = true;
};

}  // namespace troka
