/*
 * Builds the season views from caller-owned JSON held by reference. The anonymous-namespace
 * helpers turn any missing or wrongly typed list into one shared empty array, so every accessor
 * can return a reference and loop without checks. getHistory, browseSeasonHistory and
 * getAllMatchesTagged filter through countsInSeason. The Raw, roster and trainings accessors
 * return the stored lists unfiltered. findMatchDeep and browseSeasonOptions walk the current
 * history first, then the archive object in its iteration order.
 */
#include "stats/season_model.h"

#include <algorithm>

#include "stats/display.h"
#include "stats/match_classification.h"

namespace troka::stats {
namespace {

// A function-local static, so the returned reference lives as long as the program; returning a
// fresh empty array by reference would dangle.
const Json& emptyList() {
  static const Json kEmpty = Json::array();
  return kEmpty;
}

const Json& listOr(const Json& value) { return value.is_array() ? value : emptyList(); }

// Null, a non-object, a missing field or a field that is not a list all yield the shared empty
// list, which is how a missing archive browses as an empty season.
const Json& listField(const Json* object, std::string_view name) {
  if (object == nullptr || !object->is_object()) return emptyList();
  const auto it = object->find(name);
  return it == object->end() ? emptyList() : listOr(*it);
}

// Stores pointers into `list`, so `list` must outlive `out`; in the tests a 20–0 forfeit and an
// unplayed placeholder fail countsInSeason and are dropped.
void appendCounted(const Json& list, MatchList& out) {
  for (const Json& match : list)
    if (countsInSeason(match)) out.push_back(&match);
}

// Falls back to the key when the archive is absent or its seasonName is missing, empty or not a
// string; the test archive "2023-2024" without a name shows as "2023-2024".
std::string archiveName(const Json* archived, std::string_view key) {
  const Json name = archived && archived->is_object() ? archived->value("seasonName", Json()) : Json();
  return name.is_string() && !name.get<std::string>().empty() ? name.get<std::string>() : std::string(key);
}

// Compares text forms, so a numeric id 300 and a stored text "300" both match "300"; with
// duplicate ids the first in list order wins.
const Json* findById(const Json& list, std::string_view id) {
  for (const Json& match : list)
    if (matchIdText(match) == id) return &match;
  return nullptr;
}

}  // namespace

// Every case without a usable id yields "", so findMatchDeep's empty-id guard keeps such records
// from ever being found.
std::string matchIdText(const Json& match) {
  if (!match.is_object()) return "";
  const auto id = match.find("id");
  if (id == match.end()) return "";
  if (id->is_string()) return id->get<std::string>();
  if (id->is_number()) return formatNumber(id->get<double>());
  return "";
}

// listOr binds history_ and roster_ to the shared empty list when they are not lists; archives_ is
// bound as passed and type-checked at each use.
SeasonModel::SeasonModel(const Json& history, const Json& cachedArchives, std::string currentSeason,
                         const Json& roster)
    : history_(listOr(history)),
      archives_(cachedArchives),
      currentSeason_(std::move(currentSeason)),
      roster_(listOr(roster)) {}

// An empty object or a non-object both count as no archive, which hides the selector and skips
// every archive walk.
bool SeasonModel::hasArchives() const { return archives_.is_object() && !archives_.empty(); }

const Json* SeasonModel::archive(std::string_view key) const {
  if (!archives_.is_object()) return nullptr;
  const auto it = archives_.find(key);
  return it == archives_.end() ? nullptr : &*it;
}

MatchList SeasonModel::getHistory() const {
  MatchList out;
  appendCounted(history_, out);
  return out;
}

// Current matches come first, each tagged with currentSeason_ rather than a season derived from
// its date.
std::vector<TaggedMatch> SeasonModel::getAllMatchesTagged() const {
  std::vector<TaggedMatch> out;
  for (const Json* match : getHistory()) out.push_back({match, currentSeason_});
  if (!hasArchives()) return out;
  for (const auto& [key, archived] : archives_.items()) {
    MatchList matches;
    appendCounted(listField(&archived, "history"), matches);
    for (const Json* match : matches) out.push_back({match, key});
  }
  return out;
}

bool SeasonModel::isCurrentBrowseSeason(std::string_view selection) {
  return selection.empty() || selection == "current";
}

MatchList SeasonModel::browseSeasonHistory(std::string_view selection) const {
  if (isCurrentBrowseSeason(selection)) return getHistory();
  MatchList out;
  appendCounted(browseSeasonHistoryRaw(selection), out);
  return out;
}

// findMatchDeep's list pointers compare equal to the references returned here, since both point at
// the same stored list.
const Json& SeasonModel::browseSeasonHistoryRaw(std::string_view selection) const {
  if (isCurrentBrowseSeason(selection)) return history_;
  return listField(archive(selection), "history");
}

const Json& SeasonModel::browseSeasonRoster(std::string_view selection) const {
  if (isCurrentBrowseSeason(selection)) return roster_;
  return listField(archive(selection), "roster");
}

const Json& SeasonModel::browseSeasonArchivedTrainings(std::string_view selection) const {
  if (isCurrentBrowseSeason(selection)) return emptyList();
  return listField(archive(selection), "trainings");
}

std::string SeasonModel::browseSeasonName(std::string_view selection) const {
  if (isCurrentBrowseSeason(selection)) return currentSeason_;
  return archiveName(archive(selection), selection);
}

std::optional<FoundMatch> SeasonModel::findMatchDeep(std::string_view id) const {
  // "last" takes the front of the raw history, so it can be a forfeit or placeholder; an empty
  // history gives nullopt.
  if (id == "last") {
    if (history_.empty()) return std::nullopt;
    return FoundMatch{&history_.front(), &history_, "current"};
  }
  // Checked after "last" so that an empty id never matches a record whose id reads as "".
  if (id.empty()) return std::nullopt;
  if (const Json* match = findById(history_, id)) return FoundMatch{match, &history_, "current"};
  if (!hasArchives()) return std::nullopt;
  for (const auto& [key, archived] : archives_.items()) {
    const Json& list = listField(&archived, "history");
    // The list pointer refers to the element inside archives_, so it stays valid as long as the
    // cache is unchanged.
    if (const Json* match = findById(list, id)) return FoundMatch{match, &list, key};
  }
  return std::nullopt;
}

std::vector<SeasonOption> SeasonModel::browseSeasonOptions(std::string_view selection) const {
  std::vector<SeasonOption> options;
  if (!hasArchives()) return options;
  // The current option goes first and the reversal below starts after it, so it stays on top; it
  // is selected for "" as well as "current".
  options.push_back({"current", "", isCurrentBrowseSeason(selection)});
  for (const auto& [key, archived] : archives_.items())
    options.push_back({key, archiveName(&archived, key), key == selection});
  // Archive keys come in ascending order; the newest season is offered first.
  std::reverse(options.begin() + 1, options.end());
  return options;
}

}  // namespace troka::stats
