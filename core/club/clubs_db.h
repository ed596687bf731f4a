#pragma once
// The national club directory: the basketball clubs affiliated with the federation, shipped as
// build data (assets/data/clubs_db.json) and loaded on demand. Club creation searches it; the
// opponent logo lookup asks it for a logo by name. Read-only once loaded.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/scheduler.h"

namespace troka {

inline constexpr const char* kClubsDbReadyEvent = "troka:clubs-db-ready";
// Preload delays: after the first team data arrived ("cloud:initial-data-ready"; our hosts have no
// idle notification) and after the page loaded.
inline constexpr Millis kClubsDbPreloadAfterData{3000};
inline constexpr Millis kClubsDbPreloadAfterLoad{2500};

struct ClubsDbEntry {
  std::string name;       // display name, normal capitalisation and accents
  std::string shortName;  // 2 to 8 characters
  std::string ffbbName;   // official name, upper case, no accents
  std::vector<std::string> aliases;
  std::string slug;  // unique; the club id proposed at club creation
  std::optional<std::string> ffbbId;
  std::string city;
  std::string department;
  std::string comite;
  std::string region;
  std::string primaryColor;
  std::optional<std::string> logoPath;  // cloud storage object path of the logo
};

class ClubsDirectory {
 public:
  explicit ClubsDirectory(std::vector<ClubsDbEntry> entries);

  const std::vector<ClubsDbEntry>& entries() const { return entries_; }
  // The entry whose name, federation name, short name or an alias equals `name` once both are
  // upper-cased with accents and punctuation removed; nullptr when none does.
  const ClubsDbEntry* findByName(std::string_view name) const;
  // The logo object path of findByName(name); "" when none.
  std::string logoPathFor(std::string_view name) const;

 private:
  std::vector<ClubsDbEntry> entries_;
};

// Parses the shipped directory. kInternal when the build data is missing or unreadable.
Result<std::shared_ptr<const ClubsDirectory>> loadBuiltinClubsDb();

// Loads the directory once per page. Not thread-safe: one loader belongs to one core, and it
// must outlive a load it started (the core owns it for the page's life).
class ClubsDbLoader {
 public:
  using Loaded = Result<std::shared_ptr<const ClubsDirectory>>;
  // Starts a load and calls its argument with the outcome, now or later on the core's executor.
  using LoadFn = std::function<void(std::function<void(Loaded)>)>;

  // `ready` is called once, when the directory has loaded (the core emits kClubsDbReadyEvent).
  ClubsDbLoader(LoadFn load, std::function<void()> ready);

  // Makes sure the directory is loaded, then calls `done` with it (nullptr when the load failed).
  // Calls made while a load runs share it; after a failure the next call tries again.
  void trokaEnsureClubsDB(std::function<void(const ClubsDirectory*)> done = {});
  // The loaded directory; nullptr until then.
  const ClubsDirectory* directory() const { return directory_.get(); }

  // Arms a preload `delay` from now on `scheduler`. The loader must outlive the timer (cancel it
  // with the returned id otherwise).
  TimerId schedulePreload(Scheduler& scheduler, Millis delay);

 private:
  void finish(Loaded loaded);

  LoadFn load_;
  std::function<void()> ready_;
  std::shared_ptr<const ClubsDirectory> directory_;
  bool loading_ = false;
  std::vector<std::function<void(const ClubsDirectory*)>> waiting_;
};

}  // namespace troka
