/*
 * Builds, stores and merges the one-line summaries of matches set aside unfinished. draftSummary
 * reads a running-match record, and draftSummaryToJson and draftSummaryFromJson carry a summary to
 * and from the index object. withDraft and withoutDraft set or drop one key in that index, and
 * draftIndex reads every storable key back. cloudDraftSummary reads a cloud document the same way,
 * mergedDrafts joins the device and cloud lists by key, and draftsOf filters by club and team.
 */
#include "match/drafts.h"

#include <algorithm>

namespace troka::match {

namespace {

// A missing or non-integer field reads as 0, so a stored 3.5 counts as 0; millis and text fall
// back the same way, though millis takes any number.
int count(const Json& v, const char* field) {
  const auto it = v.find(field);
  return it != v.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::int64_t millis(const Json& v, const char* field) {
  const auto it = v.find(field);
  return it != v.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

std::string text(const Json& v, const char* field) {
  const auto it = v.find(field);
  return it != v.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

// The 100-character bound matches the truncation the drafts page applies to keys that come from
// its actions.
bool storableDraftKey(const std::string& key) {
  return !key.empty() && key != "current" && key.size() <= 100;
}

DraftSummary draftSummary(const std::string& key, const Json& state, std::int64_t now,
                          const DraftSummary* previous) {
  DraftSummary s;
  s.key = key;
  // A record is a film draft when it says so or carries a "_videoKey"; anything else, a missing
  // mode included, is live.
  s.mode = text(state, "mode") == "film" || state.contains("_videoKey") ? "film" : "live";
  s.opponent = text(state, "opponentName");
  s.matchType = text(state, "matchType");
  const Json pbp = state.value("currentMatchPbP", Json::array());
  s.actions = pbp.is_array() ? static_cast<int>(pbp.size()) : 0;
  // A record without "scoreUs" falls back to "scoreZOLT"; with neither, the score is 0.
  s.scoreUs = state.contains("scoreUs") ? count(state, "scoreUs") : count(state, "scoreZOLT");
  s.scoreOpp = count(state, "scoreOpp");
  s.quarter = state.value("currentQuarter", Json(1));
  // A previous createdAt of 0 counts as unknown, so `now` becomes the creation time.
  s.createdAt = previous && previous->createdAt ? previous->createdAt : now;
  s.savedAt = now;
  s.clubId = text(state, "_clubId");
  s.teamId = text(state, "_teamId");
  return s;
}

Json draftSummaryToJson(const DraftSummary& s) {
  return {{"key", s.key},         {"mode", s.mode},         {"opponent", s.opponent},
          {"actions", s.actions}, {"scoreUs", s.scoreUs},   {"scoreOpp", s.scoreOpp},
          {"quarter", s.quarter}, {"matchType", s.matchType}, {"videoName", s.videoName},
          {"createdAt", s.createdAt}, {"savedAt", s.savedAt}, {"clubId", s.clubId},
          {"teamId", s.teamId}};
}

DraftSummary draftSummaryFromJson(const std::string& key, const Json& v) {
  DraftSummary s;
  s.key = key;
  if (!v.is_object()) return s;
  s.mode = text(v, "mode") == "film" ? "film" : "live";
  s.opponent = text(v, "opponent");
  s.matchType = text(v, "matchType");
  s.videoName = text(v, "videoName");
  s.actions = count(v, "actions");
  s.scoreUs = count(v, "scoreUs");
  s.scoreOpp = count(v, "scoreOpp");
  s.quarter = v.value("quarter", Json(1));
  s.createdAt = millis(v, "createdAt");
  s.savedAt = millis(v, "savedAt");
  s.clubId = text(v, "clubId");
  s.teamId = text(v, "teamId");
  return s;
}

DraftSummary cloudDraftSummary(const std::string& key, const Json& doc) {
  DraftSummary s = draftSummaryFromJson(key, doc);
  // rfind at position 0 is a prefix test. A document with no "mode" stays live under "live-other"
  // and becomes film under any key not starting with "live-".
  if (doc.is_object() && !doc.contains("mode") && key.rfind("live-", 0) != 0) s.mode = "film";
  s.onDevice = false;
  s.inCloud = true;
  return s;
}

std::vector<DraftSummary> mergedDrafts(std::vector<DraftSummary> local, const std::vector<DraftSummary>& cloud) {
  for (const DraftSummary& c : cloud) {
    auto it = std::find_if(local.begin(), local.end(), [&](const DraftSummary& l) { return l.key == c.key; });
    if (it == local.end()) {
      local.push_back(c);
      continue;
    }
    // A key present on both sides keeps the device's summary, now marked as in the cloud and given
    // the cloud's times where its own are 0.
    it->inCloud = true;
    if (!it->savedAt) it->savedAt = c.savedAt;
    if (!it->createdAt) it->createdAt = c.createdAt;
  }
  // Newest first by savedAt; stable_sort keeps equal times in their order, so device drafts stay
  // ahead of the cloud-only ones appended above.
  std::stable_sort(local.begin(), local.end(),
                   [](const DraftSummary& a, const DraftSummary& b) { return a.savedAt > b.savedAt; });
  return local;
}

std::vector<DraftSummary> draftIndex(const Json& stored) {
  std::vector<DraftSummary> out;
  if (!stored.is_object()) return out;
  for (const auto& [key, value] : stored.items())
    if (storableDraftKey(key)) out.push_back(draftSummaryFromJson(key, value));
  return out;
}

Json withDraft(const Json& stored, const DraftSummary& summary) {
  // A non-object store starts over as an empty object, and the assignment overwrites any summary
  // already under the key.
  Json out = stored.is_object() ? stored : Json::object();
  out[summary.key] = draftSummaryToJson(summary);
  return out;
}

Json withoutDraft(const Json& stored, const std::string& key) {
  Json out = stored.is_object() ? stored : Json::object();
  out.erase(key);
  return out;
}

std::vector<DraftSummary> draftsOf(const std::vector<DraftSummary>& all, const std::string& clubId,
                                   const std::string& teamId) {
  std::vector<DraftSummary> out;
  for (const DraftSummary& d : all)
    if (d.clubId == clubId && (d.teamId.empty() || teamId.empty() || d.teamId == teamId)) out.push_back(d);
  return out;
}

}  // namespace troka::match
