#pragma once
// Which matches make a season. Every statistics view looks at one season at a time: the current
// one, held in the team's history, or a closed one, held in the archive cache. A browse selection
// names it: "current" (or empty) for the current season, else an archive key.
//
// Pure reads of what the caller hands over. Nothing is copied: the lists returned point into the
// history and the archive cache, which must outlive them and stay unchanged while they are used.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json.h"
#include "stats/label_text.h"

namespace troka::stats {

// Stored match records, in the order of the list they come from.
using MatchList = std::vector<const Json*>;

// A match record and the season it is counted in.
struct TaggedMatch {
  const Json* match;
  std::string season;  // the current season's label, or the key of the archive holding it
};

// Where findMatchDeep() found a match.
struct FoundMatch {
  const Json* match;
  const Json* list;    // the history list holding it
  std::string source;  // "current", or the archive key
};

// One choice of the season selector.
struct SeasonOption {
  std::string value;       // "current" or an archive key
  std::string seasonName;  // the archive's name; empty for the current season
  bool selected = false;
};

// The selector's labels: the current season, and the word before an archive's name.
inline constexpr LabelText kCurrentSeasonOption{"stat.currentSeason", "Saison en cours"};
inline constexpr LabelText kArchivedSeasonOption{"nav.season", "Saison"};

class SeasonModel {
 public:
  // `history`: the team's current match records, newest first (a JSON list).
  // `cachedArchives`: archive key → {history, roster, trainings, seasonName, …} (a JSON object).
  // `currentSeason`: the current season's label. `roster`: the team roster (a JSON list).
  // Anything of the wrong JSON type reads as empty.
  SeasonModel(const Json& history, const Json& cachedArchives, std::string currentSeason,
              const Json& roster);
  // The model keeps references: a temporary would be gone before it is read.
  template <class H, class A, class R>
    requires(!std::is_lvalue_reference_v<H> || !std::is_lvalue_reference_v<A> ||
             !std::is_lvalue_reference_v<R>)
  SeasonModel(H&&, A&&, std::string, R&&) = delete;

  const std::string& currentSeason() const { return currentSeason_; }
  bool hasArchives() const;

  // The current history without forfeits and federation placeholders, newest first.
  MatchList getHistory() const;
  // The current history tagged with the current season (whatever the dates say), then the
  // matches of every cached archive in key order tagged with the archive key; forfeits and
  // placeholders left out.
  std::vector<TaggedMatch> getAllMatchesTagged() const;

  // Whether `selection` names the current season: empty or "current".
  static bool isCurrentBrowseSeason(std::string_view selection);
  // The selected season's matches without forfeits and placeholders. An archive key missing from
  // the cache browses as an empty season.
  MatchList browseSeasonHistory(std::string_view selection) const;
  // The selected season's history list as stored, forfeits included (an empty list for a missing
  // archive).
  const Json& browseSeasonHistoryRaw(std::string_view selection) const;
  // The team roster for the current season, else the archive's roster (empty when absent).
  const Json& browseSeasonRoster(std::string_view selection) const;
  // The archive's training sessions as stored (an empty list for the current season or a missing
  // archive). Which of the team's own sessions belong to a season is the trainings' business.
  const Json& browseSeasonArchivedTrainings(std::string_view selection) const;
  // The season's name: the current season's label, else the archive's seasonName (its key when
  // unnamed or missing).
  std::string browseSeasonName(std::string_view selection) const;

  // The match with that id in the current history, then in each archive in key order; "last"
  // names the newest match of the current history. Forfeits are found too. nullopt when no list
  // holds it.
  std::optional<FoundMatch> findMatchDeep(std::string_view id) const;

  // The season selector: nothing without an archive; else the current season, then every archive
  // in descending key order, the one `selection` names marked selected.
  std::vector<SeasonOption> browseSeasonOptions(std::string_view selection) const;

 private:
  const Json* archive(std::string_view key) const;

  const Json& history_;
  const Json& archives_;
  std::string currentSeason_;
  const Json& roster_;
};

// A stored match id as text: numbers as written plainly (1712345678901), texts as they are, ""
// without an id.
std::string matchIdText(const Json& match);

}  // namespace troka::stats
