#pragma once
// Matches set aside unfinished ("Saisies en cours"): the running-match record kept under its draft
// key on the device, an index of their summaries, and the rows the drafts view lists. Pure: the
// caller reads and writes the store and the cloud.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::match {

inline constexpr const char* kDraftKeyPrefix = "troka_film_draft:";
inline constexpr const char* kDraftIndexKey = "troka_draft_index";
inline constexpr std::size_t kDraftCloudMaxChars = 921'600;

struct DraftSummary {
  std::string key;
  std::string mode;  // "live" | "film"
  std::string opponent, matchType, videoName;
  int actions = 0, scoreUs = 0, scoreOpp = 0;
  Json quarter;  // as stored: a number or "OT"
  std::int64_t createdAt = 0, savedAt = 0;
  std::string clubId, teamId;  // whose match it is
  bool onDevice = true, inCloud = false;
};

// Whether a key may be stored: not empty, not "current", at most 100 characters.
bool storableDraftKey(const std::string& key);

// The summary of a running-match record saved now (`createdAt` kept from `previous` when set).
DraftSummary draftSummary(const std::string& key, const Json& state, std::int64_t now,
                          const DraftSummary* previous);
Json draftSummaryToJson(const DraftSummary& summary);
DraftSummary draftSummaryFromJson(const std::string& key, const Json& value);

// The index as stored (key → summary); anything else reads as empty.
std::vector<DraftSummary> draftIndex(const Json& stored);
Json withDraft(const Json& stored, const DraftSummary& summary);
Json withoutDraft(const Json& stored, const std::string& key);

// A draft of the team's cloud collection (mode "live" for a "live-" key that stores none).
DraftSummary cloudDraftSummary(const std::string& key, const Json& doc);

// The drafts of a club and team on this device, joined with the team's cloud drafts (marked as
// also in the cloud, taking the cloud's times where their own are unknown), most recent first.
std::vector<DraftSummary> mergedDrafts(std::vector<DraftSummary> local, const std::vector<DraftSummary>& cloud);

// The drafts of a club and team, in the index's order.
std::vector<DraftSummary> draftsOf(const std::vector<DraftSummary>& all, const std::string& clubId,
                                   const std::string& teamId);

}  // namespace troka::match
