#pragma once
// The team management view ("teams-view"), for the club's administrators: one card per team of
// the club with its figures (players, wins, losses, next match) and coaches, the active team
// marked; opening a team, creating one, choosing its coaches and deleting it.
//
// Entering the view checks the account against the club and member documents (isClubAdmin):
// anyone else is told "Accès réservé aux administrateurs du club." and sent home, and every action
// of the view refuses to run until the check has passed — the buttons are only presentation. Team
// creation and deletion are server functions (createTeam, deleteTeam), which check again; the
// coaches are written straight to the member documents, which the cloud's rules keep to
// administrators.
//
// Reads are answered out of order: each load carries a run number and a stale answer is dropped.
// Lives as long as its core; everything runs on the core's executor.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "club/team_coaches.h"
#include "club/team_summary.h"

namespace troka {

class Core;
class Html;
struct PageEvent;

class TeamsPage {
 public:
  static constexpr const char* kViewId = "teams-view";

  explicit TeamsPage(Core& core);

  // One card of the view.
  struct TeamCard {
    std::string id, name, category, season;
    int players = 0;
    club::WinLoss record;
    std::optional<club::NextMatch> next;
  };

  enum class Stage { kChecking, kLoading, kReady };
  Stage stage() const { return stage_; }
  const std::vector<TeamCard>& teams() const { return teams_; }
  const std::string& activeTeam() const { return active_; }

  void render(Html& html) const;

 private:
  // The new-team dialog.
  struct CreateDialog {
    std::string name;
    std::string category = "seniors";
    std::string error;
    bool busy = false;
  };
  // The coaches dialog of one team: the switches as the user set them, by uid.
  struct CoachDialog {
    std::string teamId;
    std::map<std::string, bool> switches;
    std::string error;
    bool busy = false;
  };
  struct DeleteDialog {
    std::string teamId;
    std::string error;
    bool busy = false;
  };

  void enter();
  void refuse(bool tell);
  void load();
  void loadSummary(std::uint64_t run, std::size_t index);
  bool isAdminHere() const { return stage_ != Stage::kChecking && admin_; }
  void invalidate();
  const TeamCard* team(const std::string& id) const;
  std::vector<std::string> teamIds() const;

  void openTeam(const std::string& teamId);
  void submitCreate(const PageEvent& e);
  void openCoaches(const std::string& teamId);
  void saveCoaches();
  void askDelete(const std::string& teamId);
  void confirmDelete();
  // The text of a failed server function: its own message, else "Erreur serveur".
  std::string failureText(const std::string& message) const;

  void renderCard(Html& h, const TeamCard& card) const;
  void renderCreateDialog(Html& h) const;
  void renderCoachDialog(Html& h) const;
  void renderDeleteDialog(Html& h) const;

  Core& core_;
  Stage stage_ = Stage::kChecking;
  bool admin_ = false;
  std::uint64_t run_ = 0;  // the newest check or load
  std::vector<TeamCard> teams_;
  std::vector<club::Member> members_;
  std::string active_;
  std::string loadError_;
  std::optional<CreateDialog> create_;
  std::optional<CoachDialog> coaches_;
  std::optional<DeleteDialog> delete_;
};

}  // namespace troka
