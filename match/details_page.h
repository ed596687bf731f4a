#pragma once
// The finished match ("Fiche du match"): its box score for the whole match or one period, sorted
// by any column, corrected by the staff, exported as a spreadsheet, and the arrows to the
// neighbouring matches of the same season.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "match/box_corrections.h"
#include "stats/box_score.h"
#include "stats/stat_sort.h"

namespace troka {

class Core;
class Html;

class DetailsPage {
 public:
  explicit DetailsPage(Core& core);

  // Opens a stored match of the current season or of an archive ("last": the newest one). An id
  // found nowhere opens nothing. Answers whether it opened.
  bool open(const std::string& id);
  void render(Html& h) const;

 private:
  // The viewed match and the list that holds it (newest first).
  struct Located {
    Json match;
    std::string archive;  // "" for the current season
    std::size_t index = 0, count = 0;
    Json list;
  };
  std::optional<Located> locate(const std::string& id) const;
  // The match as shown: numbers healed to the roster, time on court from the stints.
  Json repaired(const Located& where, bool* healed = nullptr, bool* retimed = nullptr) const;
  // Keeps the repairs once per match, here and on the server (staff only: others may not write).
  void persistRepairs(const Located& where);
  void navigate(int step);
  void startEditing();
  void saveCorrections();
  void exportCsv() const;
  Json rosterEntries() const;

  // The rows of the chosen period that are shown, in the chosen order.
  std::vector<stats::BoxRow> shownRows(const Json& match) const;
  void renderHeader(Html& h, const Located& where) const;
  void renderToolbar(Html& h) const;
  void renderEditCell(Html& h, const std::string& key, const stats::BoxRow& row) const;
  void renderTable(Html& h, const Json& match, const std::vector<stats::BoxRow>& rows) const;

  Core& core_;
  std::string viewedId_;
  int period_ = 0;  // 0: the whole match
  stats::SortState sort_;
  bool editMode_ = false;
  bool periodDialog_ = false;
  bool exportDialog_ = false;
  bool glossary_ = false;
  match::Corrections typed_;
};

}  // namespace troka
