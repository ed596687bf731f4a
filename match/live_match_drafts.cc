// Matches set aside unfinished: parking the running one, listing, reopening and forgetting drafts.

#include "base/log.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/sync/team_sync.h"
#include "match/live_match.h"
#include "match/match_setup.h"

namespace troka {

namespace {

// Local store key of a draft: the draft key behind kDraftKeyPrefix.
std::string draftStoreKey(const std::string& key) { return match::kDraftKeyPrefix + key; }

// The team's drafts in the cloud, one document per draft key.
CloudRef draftsRef(Core& core) { return core.sync().teamCollection("filmDrafts"); }

// The summary of a draft saved now, its creation time kept from the index.
match::DraftSummary summaryNow(Core& core, const std::string& key, const Json& record, const Json& index) {
  // known outlives the call to draftSummary, so previous stays valid. If several entries share the
  // key, the last one wins.
  const std::vector<match::DraftSummary> known = match::draftIndex(index);
  const match::DraftSummary* previous = nullptr;
  for (const auto& d : known)
    if (d.key == key) previous = &d;
  return match::draftSummary(key, record, core.scheduler().now(), previous);
}

}  // namespace

// A match is worth showing if the opponent has a name other than the placeholders "VIS" and
// "VISITEUR", or if any action or a non-zero score exists. An empty name at 0–0 with no action
// gives false.
bool LiveMatch::displayable() {
  const match::MatchState* s = state();
  if (!s) return false;
  const bool named = !s->opponentName.empty() && s->opponentName != "VIS" && s->opponentName != "VISITEUR";
  return named || !s->currentMatchPbP.empty() || s->scoreUs || s->scoreOpp;
}

// The club and team tags let openDraft refuse a draft that belongs to someone else.
Json LiveMatch::draftRecord(const match::MatchState& s) const {
  Json record = match::matchStateToJson(s);
  record["_clubId"] = core_.CLUB_CONFIG.clubId;
  record["_teamId"] = core_.CLUB_CONFIG.teamId;
  return record;
}

bool LiveMatch::park() {
  match::MatchState* s = state();
  if (!s) return false;
  stopClock();
  // A key that cannot be stored is replaced by "live-" plus base36 of now. It is written back on
  // the match, so later mirrors use the same key.
  if (!match::storableDraftKey(s->draftKey))
    s->draftKey = "live-" + match::base36(core_.scheduler().now());
  const std::string key = s->draftKey;
  const Json record = draftRecord(*s);
  const std::string text = record.dump();
  // Kept on this device first: without it nothing is touched.
  if (!core_.store().set(draftStoreKey(key), text)) {
    core_.showToast(core_._tkT("drafts.parkKo", "Impossible de mettre la saisie en cours de côté : elle reste "
                                                "ouverte, rien n'a été touché."),
                    "error", 6000);
    return false;
  }
  const Json index = lsGetJson(core_.store(), match::kDraftIndexKey);
  const match::DraftSummary summary = summaryNow(core_, key, record, index);
  core_.store().set(match::kDraftIndexKey, match::withDraft(index, summary).dump());
  writeCloudDraft(key, text, summary);
  // Stops the timers and drops any pending summary. With false, no delete of the live document is
  // queued.
  unpublish(false);
  // The ongoing match and its undo steps go, so the parked match lives on only as a draft.
  core_.store().remove(ongoingKey());
  core_.store().remove(ongoingKey() + "_undo");
  state_.reset();
  history_.clear();
  return true;
}

// Skips when there is no cloud, the collection is inert, or the text is over kDraftCloudMaxChars.
// The document holds the summary, the key as videoKey and the whole state as one string. A failed
// write is only logged.
void LiveMatch::writeCloudDraft(const std::string& key, const std::string& text, const match::DraftSummary& summary) {
  // Without the undo steps (kept beside the match), and only when not too large.
  if (!core_.cloud() || draftsRef(core_).inert() || text.size() > match::kDraftCloudMaxChars) return;
  Json doc = match::draftSummaryToJson(summary);
  doc["videoKey"] = key;
  doc["state"] = text;
  core_.cloud()->commit({Write::set(draftsRef(core_).child(key).path(), doc)}, [](Status status) {
    if (!status.ok()) log::warn("match", "saisie en cours non envoyée : " + status.error().message);
  });
}

void LiveMatch::mirrorDraftToCloud(const match::MatchState& s) {
  if (!match::storableDraftKey(s.draftKey)) return;
  // Set before the write, even when writeCloudDraft returns early. publishNow spaces the cloud
  // copies from this time.
  cloudDraftAt_ = core_.scheduler().now();
  const Json record = draftRecord(s);
  writeCloudDraft(s.draftKey, record.dump(),
                  summaryNow(core_, s.draftKey, record, lsGetJson(core_.store(), match::kDraftIndexKey)));
}

// Before another match takes the ongoing key, a stored match of another team that still needs
// start confirmation is moved to a draft. Returns true when there is nothing to move or the move
// succeeded. Returns false only when the local draft write fails; the caller must then not
// overwrite the key.
bool LiveMatch::keepOtherTeamsMatch() {
  Json stored = lsGetJson(core_.store(), ongoingKey());
  if (!stored.is_object() || ourTeams(stored) || !match::startNeedsConfirmation(stored)) return true;
  std::string key = stored.value("_draftKey", std::string());
  if (!match::storableDraftKey(key)) key = "live-" + match::base36(core_.scheduler().now());
  stored["_draftKey"] = key;
  stored["_clubId"] = core_.CLUB_CONFIG.clubId;
  // The undo steps are not carried into the draft.
  stored.erase("undoStack");
  // Unlike park, the ongoing key is left in place here; openDraft overwrites it right after.
  if (!core_.store().set(draftStoreKey(key), stored.dump())) {
    log::error("match", "match d'une autre équipe impossible à mettre de côté ; il reste sous la clé du club");
    core_.showToast(core_._tkT("drafts.parkKo", "Impossible de mettre la saisie en cours de côté : elle reste "
                                                "ouverte, rien n'a été touché."),
                    "error", 6000);
    return false;
  }
  const Json index = lsGetJson(core_.store(), match::kDraftIndexKey);
  core_.store().set(match::kDraftIndexKey, match::withDraft(index, summaryNow(core_, key, stored, index)).dump());
  core_.store().remove(ongoingKey() + "_undo");
  return true;
}

// The local index filtered to this club and team, merged with the last list read from the cloud.
std::vector<match::DraftSummary> LiveMatch::drafts() const {
  return match::mergedDrafts(match::draftsOf(match::draftIndex(lsGetJson(core_.store(), match::kDraftIndexKey)),
                                             core_.CLUB_CONFIG.clubId, core_.CLUB_CONFIG.teamId),
                             cloudDrafts_);
}

// Returns false when the collection is inert, a load is running, or the last load is under 60 000
// ms old and force is off. Returns true when a request started. The loading flag is cleared in the
// callback even when the answer is then discarded.
bool LiveMatch::refreshCloudDrafts(bool force, std::function<void()> changed) {
  const CloudRef drafts = draftsRef(core_);
  if (drafts.inert() || cloudDraftsLoading_) return false;
  if (!force && cloudDraftsAt_ && core_.scheduler().now() - cloudDraftsAt_ < 60'000) return false;
  cloudDraftsLoading_ = true;
  const std::string team = drafts.path();
  drafts.getAll([this, alive = alive_, team, changed = std::move(changed)](Result<QuerySnapshot> snap) {
    if (!*alive) return;
    cloudDraftsLoading_ = false;
    // The club or team may have changed meanwhile: that answer is not theirs.
    if (draftsRef(core_).path() != team) return;
    if (!snap.ok()) {
      log::warn("match", "saisies du serveur illisibles : " + snap.error().message);
    } else {
      // On success the list is replaced as a whole; on failure the old list stays. changed is
      // called in both cases.
      cloudDrafts_.clear();
      for (const DocSnapshot& doc : snap.value().docs)
        if (match::storableDraftKey(doc.id())) cloudDrafts_.push_back(match::cloudDraftSummary(doc.id(), doc.data));
      cloudDraftsAt_ = core_.scheduler().now();
    }
    if (changed) changed();
  });
  return true;
}

// Calls done(true) at once if a local copy exists. Otherwise it reads the cloud document, parses
// its state string, stamps it with this club and team, stores it locally and adds it to the index.
// Every failure path calls done(false).
void LiveMatch::fetchDraft(const std::string& key, std::function<void(bool)> done) {
  if (!match::storableDraftKey(key)) return done(false);
  if (core_.store().get(draftStoreKey(key))) return done(true);
  const CloudRef doc = draftsRef(core_).child(key);
  if (doc.inert()) return done(false);
  doc.get([this, alive = alive_, key, done = std::move(done)](Result<DocSnapshot> snap) {
    if (!*alive) return;
    if (!snap.ok() || !snap.value().exists) return done(false);
    const Json& data = snap.value().data;
    const auto text = data.find("state");
    if (text == data.end() || !text->is_string() || text->get_ref<const std::string&>().size() > match::kDraftCloudMaxChars)
      return done(false);
    // Parsing without exceptions gives a discarded value on bad text, and the is_object test below
    // rejects it.
    Json record = Json::parse(text->get_ref<const std::string&>(), nullptr, false);
    if (!record.is_object()) return done(false);
    // It is the team's own collection: the match is this club's and team's.
    record["_clubId"] = core_.CLUB_CONFIG.clubId;
    record["_teamId"] = core_.CLUB_CONFIG.teamId;
    if (!core_.store().set(draftStoreKey(key), record.dump())) return done(false);
    const Json index = lsGetJson(core_.store(), match::kDraftIndexKey);
    match::DraftSummary summary = match::cloudDraftSummary(key, data);
    summary.clubId = core_.CLUB_CONFIG.clubId;
    summary.teamId = core_.CLUB_CONFIG.teamId;
    core_.store().set(match::kDraftIndexKey, match::withDraft(index, summary).dump());
    done(true);
  });
}

// Returns the action count of the reopened match, or nullopt on any refusal. A record without
// _clubId is refused, but one without _teamId passes, since the default equals this team.
std::optional<int> LiveMatch::openDraft(const std::string& key) {
  if (!match::storableDraftKey(key)) return std::nullopt;
  Json record = lsGetJson(core_.store(), draftStoreKey(key));
  // Never another club's or another team's match.
  if (!record.is_object() || record.value("_clubId", std::string()) != core_.CLUB_CONFIG.clubId ||
      record.value("_teamId", core_.CLUB_CONFIG.teamId) != core_.CLUB_CONFIG.teamId)
    return std::nullopt;
  // Without this, a state closed early would come back still marked as ended and never be
  // published.
  record.erase("endedAt");
  record["_draftKey"] = key;
  // Must run before the ongoing key is overwritten, or another team's unconfirmed match would be
  // lost.
  if (!keepOtherTeamsMatch()) return std::nullopt;
  if (!trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, ongoingKey(), record.dump())) return std::nullopt;
  stopClock();
  state_.reset();
  loaded_ = false;
  match::MatchState* s = state();
  return s ? std::optional<int>(static_cast<int>(s->currentMatchPbP.size())) : std::nullopt;
}

void LiveMatch::dropDraft(const std::string& key) {
  if (!match::storableDraftKey(key)) return;
  // When the draft is the running match, it is also ended. unpublish(true) queues the deletion of
  // the live document.
  if (match::MatchState* s = state(); s && s->draftKey == key) {
    stopClock();
    unpublish(true);
    core_.store().remove(ongoingKey());
    core_.store().remove(ongoingKey() + "_undo");
    state_.reset();
    history_.clear();
  }
  eraseDraftCopies(key);
}

// Removes the local copy, the cloud list entry, the index entry and the cloud document. The cloud
// removal has no callback, so its failure goes unseen.
void LiveMatch::eraseDraftCopies(const std::string& key) {
  if (!match::storableDraftKey(key)) return;
  core_.store().remove(draftStoreKey(key));
  std::erase_if(cloudDrafts_, [&](const match::DraftSummary& d) { return d.key == key; });
  core_.store().set(match::kDraftIndexKey,
                    match::withoutDraft(lsGetJson(core_.store(), match::kDraftIndexKey), key).dump());
  if (!draftsRef(core_).inert()) core_.cloud()->commit({Write::remove(draftsRef(core_).child(key).path())}, nullptr);
}

}  // namespace troka
