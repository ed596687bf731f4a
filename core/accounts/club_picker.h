#pragma once
// The club choice after sign-in in the desktop and mobile applications, which start without a
// club: the club stored on this device, else the clubs of the account's index — none gives the
// "Aucun club associé" panel, one is opened at once, several give the "Choisis ton club"
// chooser. Opening a club builds its configuration (built in, remembered, or from the club
// document and its teams), makes it CLUB_CONFIG and raises "troka-club-activated".
//
// One resolution runs at a time: a request made while one runs gets the same outcome. A club
// whose configuration cannot be built reloads the application once, then shows "Erreur de
// configuration. Réessaie." with "Se déconnecter" (club_choice.h). Runs on the core's executor.

#include <functional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "core/accounts/club_choice.h"

namespace troka {

class Core;
class Html;

// Makes `clubId` the club this device opens here next time: the active club, and on a development
// host (whose page club otherwise comes from its address) the development club too.
void rememberClubOnThisHost(Core& core, const std::string& clubId);

class ClubPicker {
 public:
  static constexpr Millis kConfigReload{50};

  enum class Outcome {
    kActivated,    // CLUB_CONFIG is the club; "troka-club-activated" was raised
    kChooser,      // several clubs: the chooser is on screen
    kNoClub,       // the account belongs to no club: the panel is on screen
    kUnavailable,  // the index could not be read (no account, network, service)
    kFailed,       // the club's configuration could not be built: reloading, or the message
  };

  // `signOut` is the application's sign-out (it forgets the club and reloads).
  ClubPicker(Core& core, std::function<void()> signOut);

  // Whether the club must still be resolved: the desktop or mobile application has none, or
  // only the id of one it never opened here (no configuration built on this device yet).
  bool needed() const;
  // Resolves the club of the signed-in account; `done` gets the outcome.
  void resolve(std::function<void(Outcome)> done);
  // On the web, where the page's club comes from its address: the account signed in is no member
  // of `pageClub`, so its own clubs are looked up in its index — the page's club among them
  // answers kActivated without change; otherwise as resolve() without a stored club.
  void resolveForAccount(const std::string& pageClub, std::function<void(Outcome)> done);
  // Opens `clubId` (the chooser's buttons). `done` gets kActivated or kFailed.
  void activate(const std::string& clubId, std::function<void(Outcome)> done);

  bool panelVisible() const { return panel_ != Panel::kNone; }
  void render(Html& html) const;

 private:
  enum class Panel { kNone, kChooser, kNoClub, kConfigError };

  void finish(Outcome outcome);
  // Reads the account's club index: the page's club when listed (`keep`), else one club opened
  // at once, several offered, none said.
  void fromIndex(const std::string& keep);
  void showPanel(Panel panel);
  void configFailed(const std::function<void(Outcome)>& done);
  void adopt(ClubConfig config, std::vector<TeamInfo> teams,
             const std::optional<Json>& clubDocument);

  Core& core_;
  std::function<void()> signOut_;
  bool running_ = false;
  std::vector<std::function<void(Outcome)>> waiting_;
  Panel panel_ = Panel::kNone;
  std::vector<accounts::ClubIndexEntry> entries_;
};

}  // namespace troka
