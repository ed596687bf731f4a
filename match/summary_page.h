#pragma once
// The view after the close ("Résumé du match"): where the record stands (this device, the server),
// the result, and what to do next — the analysis, the spreadsheet, home.

#include <functional>
#include <string>
#include <vector>

#include "stats/box_score.h"

namespace troka {

class Core;
class Html;
class LiveMatch;

class SummaryPage {
 public:
  SummaryPage(Core& core, LiveMatch& live);
  void render(Html& h) const;
  // Opens a stored match in the finished-match view; answers whether it was found.
  std::function<bool(const std::string&)> openMatch;

 private:
  void renderProgress(Html& h) const;
  void renderHighlights(Html& h, const std::vector<stats::BoxRow>& rows) const;
  void exportCsv();

  Core& core_;
  LiveMatch& live_;
};

}  // namespace troka
