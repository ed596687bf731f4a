#include "stats/season_rows.h"

#include <algorithm>
#include <unordered_map>

#include "roster/identity/identity.h"
#include "stats/appearance.h"
#include "stats/evaluation.h"
#include "stats/match_classification.h"
#include "stats/match_facts.h"
#include "stats/quarter_lines.h"

namespace troka::stats {
namespace {

using C = Counters;

std::string textOf(const Json& entry, const char* name) {
  if (!entry.is_object()) return "";
  const auto it = entry.find(name);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : "";
}

std::optional<int> numberOfEntry(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto it = entry.find("id");
  return it == entry.end() ? std::nullopt : identity::numberOf(*it);
}

// The row every line of the season goes to: the first roster player who is the same person,
// else the row of the line's jersey number, opened when first seen. `Row` has `id` and `name`.
template <class Row>
class PlayerRows {
 public:
  explicit PlayerRows(const Json& roster) : roster_(roster.is_array() ? roster : Json::array()) {
    identity_.setRoster(roster_);
    for (const Json& player : roster_) {
      numbers_.push_back(numberOfEntry(player));
      Row row;
      row.id = numbers_.back().value_or(0);
      row.name = textOf(player, "name");
      rows_.push_back(std::move(row));
    }
  }

  // The row of `line`; nullptr for a line that matches nobody and carries no jersey number.
  // Valid until the next call.
  Row* rowOf(const Json& line) {
    if (const std::optional<std::size_t> player = rosterPlayerOf(line)) return &rows_[*player];
    const std::optional<int> number = numberOfEntry(line);
    if (!number) return nullptr;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (numbers_[i] == number) return &rows_[i];
    numbers_.push_back(number);
    Row row;
    row.id = *number;
    row.name = textOf(line, "name");
    rows_.push_back(std::move(row));
    return &rows_.back();
  }

  std::vector<Row> take() && { return std::move(rows_); }

 private:
  // The first roster player who is the same person as `line`. A season repeats the same players
  // in every match, and matching names is costly, so the answer is kept per identity: the fields
  // the identity rules read (identity.h).
  std::optional<std::size_t> rosterPlayerOf(const Json& line) {
    std::string key;
    for (const char* field : {"uid", "licenseNumber", "license", "name", "firstName", "lastName"})
      key.append(textOf(line, field)).push_back('\x1f');
    const auto known = known_.find(key);
    if (known != known_.end()) return known->second;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < roster_.size() && !found; ++i)
      if (identity_.sameIdentity(line, roster_[i])) found = i;
    known_.emplace(std::move(key), found);
    return found;
  }

  Json roster_;
  identity::PlayerIdentity identity_;
  std::vector<std::optional<int>> numbers_;  // beside rows_; nullopt for an unnumbered roster entry
  std::vector<Row> rows_;
  std::unordered_map<std::string, std::optional<std::size_t>> known_;
};

const Json& storedLines(const Json& match) {
  static const Json kNone = Json::array();
  if (!match.is_object()) return kNone;
  const auto it = match.find("stats");
  return it != match.end() && it->is_array() ? *it : kNone;
}

void addLine(SeasonRow& row, const Counters& line, bool detailed) {
  ++row.games;
  addCounters(row.totals, line, {&C::min, &C::pts, &C::pf, &C::pm2, &C::pm3, &C::ftm});
  if (!detailed) return;
  ++row.detailedGames;
  addCounters(row.detailed, line, {&C::pts, &C::min, &C::pm2, &C::pm3, &C::ftm});
  addCounters(row.totals, line,
              {&C::pa2, &C::pa3, &C::fta, &C::oreb, &C::dreb, &C::ast, &C::tov, &C::stl, &C::blk,
               &C::fd, &C::pm});
  row.eval += calcEVAL(line);
}

template <class Row, class Pred>
void dropRows(std::vector<Row>& rows, Pred drop) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), drop), rows.end());
}

}  // namespace

SeasonRows aggregateSeasonRows(const MatchList& matches, const Json& roster,
                               const SeasonTableScope& scope) {
  SeasonRows out;
  PlayerRows<SeasonRow> rows(roster);
  const bool byQuarter = scope.period != 0;
  for (const Json* match : matches) {
    const MatchFacts facts = readMatch(*match);
    if (byQuarter && facts.pbpSize == 0) continue;
    ++out.matchesCounted;
    // Detail belongs to the match, whatever the period looked at.
    const bool detailed = blocks::isDetailed(facts);
    if (detailed) ++out.detailedMatches;
    const Json quarter = byQuarter ? quarterLines(*match, scope.period) : Json();
    for (const Json& line : byQuarter ? quarter : storedLines(*match)) {
      if (!line.is_object()) continue;
      const MatchRow read = readRow(line);
      if (!appearance::inSeasonTable(read)) continue;
      if (SeasonRow* row = rows.rowOf(line)) addLine(*row, read.stats, detailed);
    }
  }
  out.rows = std::move(rows).take();
  dropRows(out.rows, [&](const SeasonRow& r) {
    return r.games == 0 || (scope.selfScopeId && r.id != *scope.selfScopeId);
  });
  return out;
}

std::vector<PlayerSeasonSums> aggregateSeasonByPlayer(const MatchList& matches, const Json& roster) {
  PlayerRows<PlayerSeasonSums> rows(roster);
  for (const Json* match : matches) {
    for (const Json& line : storedLines(*match)) {
      if (!line.is_object()) continue;
      const MatchRow read = readRow(line);
      PlayerSeasonSums* row = rows.rowOf(line);
      if (row == nullptr) continue;
      addCounters(row->totals, read.stats,
                  {&C::min, &C::pts, &C::pm2, &C::pm3, &C::ftm, &C::oreb, &C::dreb, &C::ast,
                   &C::stl, &C::blk, &C::tov, &C::pf, &C::pa2, &C::pa3, &C::fta});
      if (appearance::inDistribution(read)) {
        ++row->games;
        row->totals.pm += read.stats.pm;
      }
    }
  }
  std::vector<PlayerSeasonSums> out = std::move(rows).take();
  dropRows(out, [](const PlayerSeasonSums& p) {
    const Counters& t = p.totals;
    return !(t.min + t.pts + t.pm2 + t.pm3 + t.ast + t.oreb + t.dreb > 0);
  });
  return out;
}

}  // namespace troka::stats
