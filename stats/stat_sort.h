#pragma once
// How a table of stat lines sorts when a header is clicked: the value each column compares, and a
// stable sort where a row without a value comes after the others whichever the direction. One set
// of rules for the finished match's box score and the season table's totals.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/counters.h"

namespace troka::stats {

// One row as the plain rules read it: its counters, and for a season row the sums kept over its
// detailed matches only (`pts`, `pm2`, `pm3`, `ftm`, `min`), which then give the made part of the
// percentages and the points of TS%.
struct SortSubject {
  const Counters* line = nullptr;
  const Counters* detailed = nullptr;
};

// The value a column compares: the lower-case name is compared apart (see `sortByName`); counters
// as such; rebounds; seconds on court; EVAL; percentages made / attempted (no value without an
// attempt); TS% (0 without an attempt); AST/TO (100 × assists without a turnover); +/-; any other
// key (the attempt columns) the raw counter.
std::optional<double> plainSortValue(const SortSubject& row, std::string_view key);

// Sorts `rows` by `value(row)` (an optional<double>), descending or ascending; equal values keep
// their order and rows without a value come last in either direction.
template <class T, class F>
void sortByValue(std::vector<T>& rows, F value, bool desc) {
  std::vector<std::pair<std::optional<double>, T>> keyed;
  keyed.reserve(rows.size());
  for (T& row : rows) {
    std::optional<double> v = value(row);
    keyed.emplace_back(v, std::move(row));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [desc](const auto& a, const auto& b) {
    if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
    return desc ? *a.first > *b.first : *a.first < *b.first;
  });
  rows.clear();
  for (auto& [v, row] : keyed) rows.push_back(std::move(row));
}

// A name as the name column compares it: A-Z in lower case, other letters as written.
std::string lowerName(std::string_view name);

// Sorts by name, compared in lower case.
template <class T, class F>
void sortByName(std::vector<T>& rows, F name, bool desc) {
  std::stable_sort(rows.begin(), rows.end(), [&](const T& a, const T& b) {
    const std::string x = lowerName(name(a)), y = lowerName(name(b));
    return desc ? x > y : x < y;
  });
}


// The header click: the same key reverses the direction, a new key sorts descending.
struct SortState {
  std::string key = "pts";
  bool desc = true;
  void click(std::string_view clicked) {
    if (clicked == key) {
      desc = !desc;
    } else {
      key = std::string(clicked);
      desc = true;
    }
  }
};

}  // namespace troka::stats
