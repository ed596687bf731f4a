#pragma once
// Helpers every module uses around its views: placeholders while data loads, and the button lock
// around work that finishes later.

#include <functional>
#include <string>
#include <string_view>

namespace troka {

class Core;
struct PageEvent;

// The markup of `count` grey placeholders of `type` "card" (title line two-thirds wide, a full
// line, a half line), "row" (avatar, two lines, a short value) or "stat" (avatar, two lines, two
// stacked values). Any other type gives "" (the container is left empty).
std::string skeletonCardsHtml(int count, std::string_view type);

// showSkeletonCards(containerId, count, type): fills the container with placeholders.
void showSkeletonCards(Core& core, const std::string& containerId, int count = 4,
                       std::string_view type = "card");

// withButtonLock(event, work): the pressed button is disabled (dimmed, not-allowed cursor) while
// `work` runs; `work` calls `done` when it ends, whatever the outcome, and the button comes back.
void withButtonLock(Core& core, const PageEvent& event,
                    const std::function<void(std::function<void()> done)>& work);

}  // namespace troka
