/*
 * Holds the club directory parsed from build-embedded JSON and loads it at most once per
 * successful loader. loadBuiltinClubsDb turns each object of the array into a ClubsDbEntry,
 * reading missing or non-string fields as empty. ClubsDirectory matches names through a folded
 * key. ClubsDbLoader starts load_ once and queues callers in waiting_ while it runs. On completion
 * it keeps a successful directory, answers every queued caller and then calls ready_.
 */
#include "core/club/clubs_db.h"

#include "base/embedded.h"
#include "base/json.h"
#include "base/log.h"
#include "core/club/club_text.h"
#include "trokaClubData.h"

namespace troka {
namespace {

// Upper-cases, strips accents, then keeps only ASCII letters and digits, so "J.A. Roncevaux"
// becomes "JARONCEVAUX".
std::string nameKey(std::string_view name) {
  std::string key;
  for (char c : club::withoutAccents(club::upperText(name))) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

std::string text(const Json& record, const char* field) {
  const auto it = record.find(field);
  return it != record.end() && it->is_string() ? it->get<std::string>() : "";
}

std::optional<std::string> optionalText(const Json& record, const char* field) {
  const auto it = record.find(field);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

ClubsDirectory::ClubsDirectory(std::vector<ClubsDbEntry> entries) : entries_(std::move(entries)) {}

const ClubsDbEntry* ClubsDirectory::findByName(std::string_view name) const {
  const std::string key = nameKey(name);
  // A name with no letter or digit folds to an empty key; returning here keeps it from matching
  // entries whose fields are blank.
  if (key.empty()) return nullptr;
  // Linear scan that recomputes every entry's keys on each call; when several entries share a key,
  // the first in file order wins.
  for (const ClubsDbEntry& entry : entries_) {
    if (nameKey(entry.name) == key || nameKey(entry.ffbbName) == key ||
        nameKey(entry.shortName) == key) {
      return &entry;
    }
    for (const std::string& alias : entry.aliases) {
      if (nameKey(alias) == key) return &entry;
    }
  }
  return nullptr;
}

std::string ClubsDirectory::logoPathFor(std::string_view name) const {
  const ClubsDbEntry* entry = findByName(name);
  return entry && entry->logoPath ? *entry->logoPath : "";
}

Result<std::shared_ptr<const ClubsDirectory>> loadBuiltinClubsDb() {
  const EmbeddedFile* file = findEmbedded(trokaClubData(), "clubs_db.json");
  if (!file) return makeError(ErrorCode::kInternal, "club directory not built in");
  // Parsing with exceptions off means malformed JSON is rejected by the is_array check below
  // instead of throwing.
  const Json records = Json::parse(embeddedContent(*file), nullptr, /*allow_exceptions=*/false);
  if (!records.is_array()) return makeError(ErrorCode::kInternal, "club directory unreadable");
  std::vector<ClubsDbEntry> entries;
  entries.reserve(records.size());
  for (const Json& record : records) {
    if (!record.is_object()) continue;
    // The braces follow ClubsDbEntry's member order; aliases starts empty and is filled from the
    // record below.
    ClubsDbEntry entry{text(record, "name"),         text(record, "shortName"),
                       text(record, "ffbbName"),     {},
                       text(record, "slug"),         optionalText(record, "ffbbId"),
                       text(record, "city"),         text(record, "department"),
                       text(record, "comite"),       text(record, "region"),
                       text(record, "primaryColor"), optionalText(record, "logoPath")};
    if (const auto aliases = record.find("aliases");
        aliases != record.end() && aliases->is_array()) {
      for (const Json& alias : *aliases) {
        if (alias.is_string()) entry.aliases.push_back(alias.get<std::string>());
      }
    }
    entries.push_back(std::move(entry));
  }
  return std::shared_ptr<const ClubsDirectory>(
      std::make_shared<ClubsDirectory>(std::move(entries)));
}

ClubsDbLoader::ClubsDbLoader(LoadFn load, std::function<void()> ready)
    : load_(std::move(load)), ready_(std::move(ready)) {}

void ClubsDbLoader::trokaEnsureClubsDB(std::function<void(const ClubsDirectory*)> done) {
  if (directory_) {
    if (done) done(directory_.get());
    return;
  }
  // A call without done, as from a preload, still starts a load but queues nothing.
  if (done) waiting_.push_back(std::move(done));
  // The load already in flight will answer this caller as well, so only the first call reaches
  // load_.
  if (loading_) return;
  // Set before calling load_, since load_ may complete synchronously and finish must then see the
  // flag to clear it.
  loading_ = true;
  load_([this](Loaded loaded) { finish(std::move(loaded)); });
}

void ClubsDbLoader::finish(Loaded loaded) {
  loading_ = false;
  // A successful result holding a null pointer is treated as a failure too.
  if (loaded.ok() && *loaded) {
    directory_ = *loaded;
  } else {
    log::warn("club", "club directory load failed: " +
                          (loaded.ok() ? std::string("empty") : loaded.error().message));
  }
  // Swapping the queue out first lets a callback call trokaEnsureClubsDB again without touching
  // the list being iterated.
  std::vector<std::function<void(const ClubsDirectory*)>> waiting;
  waiting.swap(waiting_);
  // After a failure each waiter receives nullptr and directory_ stays null, so the next call loads
  // again.
  for (auto& done : waiting) done(directory_.get());
  // ready_ runs only after a successful load; later calls return early on directory_ and never
  // reach it.
  if (directory_ && ready_) ready_();
}

TimerId ClubsDbLoader::schedulePreload(Scheduler& scheduler, Millis delay) {
  return scheduler.after(delay, [this] { trokaEnsureClubsDB(); });
}

}  // namespace troka
