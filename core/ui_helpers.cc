/*
 * Builds placeholder markup with the chained Html builder, and wraps deferred button work in a
 * lock/unlock command pair. showSkeletonCards morphs the built markup into a container.
 */
#include "core/ui_helpers.h"

#include <memory>

#include "base/html.h"
#include "core/core.h"

namespace troka {

std::string skeletonCardsHtml(int count, std::string_view type) {
  // An unknown type returns "" before any markup is built, and so does a count of zero or less,
  // leaving the container empty.
  if (type != "card" && type != "row" && type != "stat") return {};
  Html h;
  for (int i = 0; i < count; ++i) {
    if (type == "card") {
      h.open("div", {{"class", "skeleton skeleton-card"}})
          .element("div", {{"class", "skeleton-line w-66"}}, "")
          .element("div", {{"class", "skeleton-line w-100"}}, "")
          .element("div", {{"class", "skeleton-line w-50"}}, "")
          .close("div");
    } else {
      // Row and stat share the avatar and the two lines; they differ only in the trailing value
      // block.
      h.open("div", {{"class", type == "row" ? "skeleton skeleton-row" : "skeleton skeleton-stat"}})
          .element("div", {{"class", "skeleton-avatar"}}, "")
          .open("div", {{"class", "skeleton-lines"}})
          .element("div", {{"class", "skeleton-line w-66"}}, "")
          .element("div", {{"class", "skeleton-line w-50"}}, "")
          .close("div");
      if (type == "row") {
        h.element("div", {{"class", "skeleton-value"}}, "");
      } else {
        h.open("div", {{"class", "skeleton-values"}})
            .element("div", {{"class", "skeleton-value"}}, "")
            .element("div", {{"class", "skeleton-value"}}, "")
            .close("div");
      }
      h.close("div");
    }
  }
  return h.take();
}

void showSkeletonCards(Core& core, const std::string& containerId, int count,
                       std::string_view type) {
  core.morphInner(containerId, skeletonCardsHtml(count, type));
}

void withButtonLock(Core& core, const PageEvent& event,
                    const std::function<void(std::function<void()> done)>& work) {
  const auto id = event.id;
  core.command("lock", {{"event", id}});
  // The shared flag makes unlock go out once, even if done is called twice or is called by work
  // before it throws and then again by the catch.
  auto released = std::make_shared<bool>(false);
  auto done = [&core, id, released] {
    if (*released) return;
    *released = true;
    core.command("unlock", {{"event", id}});
  };
  try {
    work(done);
  } catch (...) {
    done();
    throw;
  }
}

}  // namespace troka
