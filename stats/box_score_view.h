#pragma once
// The box score as markup: the table of stats/box_score.h with translated headers and tones.

#include <string>

#include "stats/box_score.h"

namespace troka {

class Core;
class Html;

namespace stats {

// The table in a horizontally scrolling box, its first column pinned unless `sticky` is false; the
// empty message ("Aucune stat encore." by default) when it has no row.
void renderBoxScore(Html& h, const Core& core, const BoxTable& table, bool sticky = true,
                    const std::string& emptyMessage = "");

// A column header that sorts its table when clicked (`action` with the column's key), with the
// arrow of the current order.
void renderSortHeader(Html& h, const std::string& key, const std::string& label, const std::string& tooltip,
                      const std::string& action, const std::string& sortKey, bool desc);

}  // namespace stats
}  // namespace troka
