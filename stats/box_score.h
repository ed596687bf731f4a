#pragma once
// The box score every view draws (live table, summary, finished match): its columns, the side's
// preset, and the cells of the player rows, the team row and the total row as text with a tone.
// Pure: views turn the table into markup and translate the headers by their keys.

#include <optional>
#include <string>
#include <vector>

#include "stats/counters.h"
#include "stats/match_facts.h"

namespace troka::stats {

struct BoxColumn {
  const char* key;
  const char* headerKey;  // translation key ("" when the header is the same in every language)
  const char* header;     // French header
  const char* tone;       // "" | "name" | "pts" | "muted" | "blk" | "tov" | "eval" | "ts" | "astto" | "pm"
};

// Every column in display order.
const std::vector<BoxColumn>& boxColumns();
// The column of that key, or nullptr.
const BoxColumn* findBoxColumn(const std::string& key);
// The preset of a side: "us" every column, "opp" every one but `min` and `pm`.
std::vector<std::string> boxPreset(const std::string& side);

struct BoxRow {
  int id = 0;
  std::string name;
  std::optional<std::string> label;  // replaces the built label
  Counters stats;
  bool onCourt = false;
};

// The team row is shown only with a team rebound or turnover; a coach technical alone does not
// make it.
bool teamRowShown(const TeamBucket& team);

struct BoxCell {
  std::string text;
  std::string tone;  // a column tone, or "win" / "loss" for the plus/minus
};

struct BoxTableRow {
  std::string kind;  // "player" | "team" | "total"
  std::vector<BoxCell> cells;
  bool onCourt = false;
};

struct BoxTable {
  std::vector<std::string> columns;
  std::vector<BoxTableRow> rows;
};

// How the cells read where the views differ: the finished match's table writes "-" for no value,
// its evaluation to one decimal (or "-" for a match kept from a score sheet), and its total row
// sums the time on court and the rows' evaluations.
struct BoxStyle {
  const char* dash = "—";
  bool evalOneDecimal = false;
  bool evalShown = true;
  bool totalTime = false;
  bool totalEvalOfRows = false;
  bool markOnCourt = true;  // "● " before the label of a player on court
  bool pairsAlways = false;  // made/attempted shown as "0/0" too
};

// The table of `rows` with `columns` (empty: the side's preset); a team row after the players when
// `team` is shown; a total row unless `totalLabel` is nullopt or there is no player row.
BoxTable boxScoreTable(const std::vector<BoxRow>& rows, const std::string& side, std::vector<std::string> columns,
                       const std::optional<TeamBucket>& team, const std::optional<std::string>& totalLabel,
                       const std::string& teamLabel, const BoxStyle& style = {});

// The label of a player row: its own, else "● " when on court, "#", the number and the first word
// of the name.
std::string boxRowLabel(const BoxRow& row);

// A row of a match record's `stats` list: number, name, counters, on court at the end.
BoxRow boxRowOf(const Json& row);

}  // namespace troka::stats
