/*
 * Keeps the page as a tree of regions and works out which morphs to send. update() collects the
 * marked regions and their ancestors, then visit() walks down from each root: render() redraws a
 * region while slot() collects the ids of the children it places. A region new on the page is
 * returned whole and spliced into its parent's markup in place of its stub; a region already shown
 * yields its own morph only when its markup differs from what was last sent. Children that a
 * redraw no longer places are forgotten with their descendants, so they come whole if they return.
 */
#include "core/regions.h"

#include <algorithm>

#include "base/html.h"

namespace troka {

std::string RegionTree::stub(const std::string& id, std::string_view tag) {
  // Ids are the program's own (never user text), and text in markup is escaped, so this exact
  // string cannot appear anywhere but where a stub was placed.
  std::string out;
  // visit and composed look for the stub by exact string match, so it must be built by this one
  // function every time.
  out.append("<").append(tag).append(" id=\"").append(escapeHTML(id));
  out.append("\" data-stub=\"1\"></").append(tag).append(">");
  return out;
}

void RegionTree::addRoot(const std::string& id, std::string_view tag, Render render) {
  Region& region = regions_[id];
  region.tag = std::string(tag);
  region.render = std::move(render);
  // A root declared twice gets its new tag and render, but keeps its first place in the order.
  if (std::find(roots_.begin(), roots_.end(), id) == roots_.end()) roots_.push_back(id);
}

void RegionTree::slot(Html& html, const std::string& id, std::string_view tag, Render render) {
  // Outside an update, or an id already placed in this render (malformed data giving two
  // elements one id): drawn inline, part of its parent.
  if (!placing_ || !placing_->seen.insert(id).second) {
    render(html);
    return;
  }
  Region& region = regions_[id];
  region.tag = std::string(tag);
  region.render = std::move(render);
  placing_->ids.push_back(id);
  // Only the stub is written here; visit renders the child itself later.
  html.rawHtml(stub(id, tag));
}

void RegionTree::invalidate(const std::string& id) { dirty_.insert(id); }

void RegionTree::forgetPage() { pageLost_ = true; }

bool RegionTree::onPage(const std::string& id) const {
  auto it = regions_.find(id);
  return it != regions_.end() && it->second.onPage;
}

void RegionTree::render(const std::string& id,
                        const std::function<std::string(std::string)>& finish) {
  Region& region = regions_[id];
  // The old children are taken before rendering, so those this render no longer places can be
  // forgotten afterwards.
  std::vector<std::string> before = std::move(region.children);
  Placing placed;
  Html html;
  Placing* outer = placing_;
  // Slots reached by this render collect into `placed`; the previous target is restored after.
  placing_ = &placed;
  region.render(html);
  placing_ = outer;
  Region& fresh = region;
  fresh.markup = finish ? finish(html.take()) : html.take();
  fresh.children = std::move(placed.ids);
  // Each child records this region as its parent, which update uses to climb from a marked region
  // to its root.
  for (const std::string& child : fresh.children) regions_[child].parent = id;
  for (const std::string& child : before) {
    // A child placed last time but not in this render leaves the page with all its descendants.
    if (!placed.seen.count(child)) forget(child);
  }
}

void RegionTree::forget(const std::string& id) {
  auto it = regions_.find(id);
  // A region never sent, or already forgotten, is skipped; this also ends the recursion.
  if (it == regions_.end() || !it->second.onPage) return;
  it->second.onPage = false;
  it->second.sent.clear();
  const std::vector<std::string> children = it->second.children;
  for (const std::string& child : children) forget(child);
}

bool RegionTree::due(const std::string& id, bool all) const {
  if (all || onDirtyPath_.count(id)) return true;
  auto it = regions_.find(id);
  return it == regions_.end() || !it->second.onPage;
}

std::string RegionTree::visit(const std::string& id, bool all, std::vector<Morph>& out,
                              const std::function<std::string(std::string)>& finish) {
  Region& region = regions_[id];  // map nodes stay put while regions are added
  const bool wasOnPage = region.onPage;
  // Redrawn when new on the page, when everything is redrawn, or when marked itself; a region that
  // is only on the dirty path keeps its markup and only passes the walk down.
  const bool redraw = !wasOnPage || all || dirty_.count(id);
  if (redraw) render(id, finish);

  // Children new on the page travel inside this region's morph; the others on their own. Only a
  // region just drawn can hold children new on the page.
  std::vector<std::pair<std::string, std::string>> inlined;  // stub → whole markup
  for (std::size_t i = 0; i < region.children.size(); ++i) {
    const std::string& child = region.children[i];
    // After a redraw every due child is entered; without one, only children on the dirty path are,
    // so an unmarked subtree is left alone.
    if (redraw ? !due(child, all) : !onDirtyPath_.count(child)) continue;
    std::string whole = visit(child, all, out, finish);
    if (!whole.empty()) inlined.emplace_back(stub(child, regions_[child].tag), std::move(whole));
  }
  if (wasOnPage && inlined.empty() && region.markup == region.sent) return {};

  std::string html = region.markup;
  for (const auto& [placeholder, whole] : inlined) {
    const auto at = html.find(placeholder);
    if (at != std::string::npos) html.replace(at, placeholder.size(), whole);
  }
  // `sent` keeps the children as stubs, the same form as `markup`, so the next comparison above is
  // like for like.
  region.sent = region.markup;
  if (!wasOnPage) {
    region.onPage = true;
    return html;
  }
  out.push_back({"#" + id, std::move(html), false});
  return {};
}

std::vector<RegionTree::Morph> RegionTree::update(
    const std::function<std::string(std::string)>& finish) {
  std::vector<Morph> out;
  // pageLost_ starts true, so the first update is always full.
  const bool full = pageLost_;
  pageLost_ = false;
  if (full) {
    // Forgetting the roots clears onPage all the way down, so every region counts as new and
    // travels inlined in its root.
    for (const std::string& root : roots_) forget(root);
  }
  const bool all = dirty_.empty();
  onDirtyPath_.clear();
  for (const std::string& id : dirty_) {
    // Climbs from each marked id through the parents, stopping at a root (empty parent) or at a
    // region already on the path. Marking line-1 adds line-1, list and root.
    for (std::string at = id; !at.empty() && onDirtyPath_.insert(at).second;) {
      auto it = regions_.find(at);
      at = it == regions_.end() ? std::string() : it->second.parent;
    }
  }
  for (const std::string& root : roots_) {
    std::string whole = visit(root, all, out, finish);
    // Only a root new on the page returns markup; its morph is flagged full when the page had lost
    // its markup.
    if (!whole.empty()) out.push_back({"#" + root, std::move(whole), full});
  }
  dirty_.clear();
  return out;
}

std::string RegionTree::composed(const std::string& id) const {
  auto it = regions_.find(id);
  if (it == regions_.end() || !it->second.onPage) return {};
  std::string html = it->second.sent;
  for (const std::string& child : it->second.children) {
    auto c = regions_.find(child);
    if (c == regions_.end()) continue;
    const std::string placeholder = stub(child, c->second.tag);
    const auto at = html.find(placeholder);
    // Each child is filled in from what the page holds for it, recursively, giving the page's
    // whole markup for `id`.
    if (at != std::string::npos) html.replace(at, placeholder.size(), composed(child));
  }
  return html;
}

}  // namespace troka
