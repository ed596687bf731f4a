#pragma once
// The season view: the statistics table of the current or an archived season (average, total or
// per 30 minutes, whole match or one quarter, sorted by any column), and in its history mode the
// season's matches, each opening its finished-match view.

#include <optional>
#include <string>

#include "base/json.h"
#include "stats/season_figures.h"

namespace troka {

class Core;
class Html;
struct ViewEntry;

class SeasonPage {
 public:
  explicit SeasonPage(Core& core);
  void render(Html& h, const ViewEntry& entry);

 private:
  void renderSelector(Html& h, const Json& history) const;
  void renderTable(Html& h, const Json& history) const;
  void renderHistory(Html& h, const Json& history) const;
  // The player's own jersey number when he sees only his own row.
  std::optional<int> selfScopeId() const;

  Core& core_;
  std::string selection_ = "current";
  int period_ = 0;
  bool periodDialog_ = false;
  stats::SeasonModeToggles modes_;
  std::string sortKey_ = "pts";
  bool sortDesc_ = true;
};

}  // namespace troka
