/*
 * Keeps the opponent name book in memory and keeps it in step with both the local store and the
 * team document. The book is reloaded from the store only when the store key for the current team
 * changes. The constructor registers a listener on the team document, and each cloud snapshot is
 * merged under the local names and written back to the store. saveBookFor learns roster names,
 * writes the store and then, when there is a cloud and a club, sends the book to the team
 * document.
 */
#include "match/opp_name_book_store.h"

#include "base/log.h"
#include "core/cloud/cloud.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/sync/team_sync.h"

namespace troka {

OppNameBookStore::OppNameBookStore(Core& core) : core_(core) {
  // The book of the other devices: merged under this device's names, which win for a number.
  core_.sync().addTeamDocument({match::kOppNamesKeyName, false, false,
                                [this](const DocSnapshot& snap) -> std::optional<bool> {
                                  if (snap.exists) onCloudBook(snap.data);
                                  return snap.exists;
                                }});
}

std::string OppNameBookStore::localKey() const {
  // Without a club id the book is kept under the device-wide key, so names learnt before joining a
  // team stay there and are not read under the team key.
  if (core_.CLUB_CONFIG.clubId.empty()) return match::kOppNamesDeviceKey;
  return trokaTeamKey(core_.CLUB_CONFIG, match::kOppNamesKeyName);
}

const match::OppNameBook& OppNameBookStore::book() const {
  const std::string key = localKey();
  // The cache is keyed by the store key: when the club changes, the key changes and forces a fresh
  // read, and an unchanged key returns book_ without touching the store. book_ and loadedKey_ are
  // mutable so that this const reader can fill them.
  if (key != loadedKey_) {
    loadedKey_ = key;
    book_ = match::oppNameBookFromJson(lsGetJson(core_.store(), key));
  }
  return book_;
}

match::NameMap OppNameBookStore::bookFor(std::string_view opponentName) const {
  return match::bookFor(book(), opponentName);
}

void OppNameBookStore::onCloudBook(const Json& data) {
  // Calling book() first makes the local side the current key's book. Local names win: with local
  // "7" → "Durand" and cloud "7" → "Martin", "Durand" is kept, and numbers found only in the cloud
  // are added.
  const match::OppNameBook merged = match::mergeBooks(book(), match::oppNameBookFromJson(data));
  book_ = merged;
  trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, localKey(),
             match::oppNameBookToJson(book_).dump());
}

void OppNameBookStore::saveBookFor(std::string_view opponentName,
                                   const std::vector<match::OppRosterEntry>& entries) {
  // Called only to load book_ for the current key before saveBookFor edits it in place; otherwise
  // book_ could still hold another team's book.
  book();
  // Nothing to save (an opponent name that normalises to empty, or no usable names) writes neither
  // the store nor the cloud.
  if (!match::saveBookFor(book_, opponentName, entries)) return;
  Json stored = match::oppNameBookToJson(book_);
  trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, localKey(), stored.dump());
  Cloud* cloud = core_.cloud();
  if (!cloud || core_.CLUB_CONFIG.clubId.empty()) return;
  // The timestamp is added after the local copy was dumped, so only the cloud copy carries it.
  stored["updatedAt"] = core_.scheduler().now();
  cloud->commit({Write::set(core_.sync().teamRef(match::kOppNamesKeyName).path(), stored, true)},
                [](Status status) {
                  // A failed commit is only logged; the names are already in the local store.
                  if (!status.ok()) log::warn("match", "noms adverses non envoyés : " + status.error().message);
                });
}

}  // namespace troka
