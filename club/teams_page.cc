/*
 * Runs the club's teams view for administrators. On each entry it checks that the account is a
 * club administrator, then loads the team cards and member documents and serves the create,
 * coaches and delete dialogs. Each async answer carries the value of run_ taken when it was
 * requested; enter, load and refuse increment run_, so answers from an earlier load are dropped. A
 * dialog stays busy while its cloud call is pending, which blocks resubmitting and cancelling;
 * success closes it and reloads the list, failure keeps it open with the error text.
 */
#include "club/teams_page.h"

#include <algorithm>
#include <memory>

#include "base/log.h"
#include "club/team_rules.h"
#include "club/team_switcher.h"
#include "core/accounts/member_resolution.h"
#include "core/club/club_resolution.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/navigation.h"

namespace troka {
namespace {

// Team and member ids come back from the page: bounded before anything is looked up.
constexpr std::size_t kMaxIdLength = 128;

std::string boundedId(const PageEvent& e, const char* name) {
  std::string id = e.arg(name);
  // An id over the bound becomes empty, so the lookups that follow find nothing unless an entry
  // has an empty id.
  return id.size() <= kMaxIdLength ? id : std::string();
}

std::string text(const Json& doc, const char* field) {
  const auto it = doc.find(field);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

TeamsPage::TeamsPage(Core& core) : core_(core) {
  core.nav().onPrepare(kViewId, [this](const ViewEntry&) { enter(); });
  core.nav().setViewRenderer(kViewId, [this](Html& h, const ViewEntry&) { render(h); });

  // Every action of the view runs only once the administrator check has passed.
  const auto adminAction = [this](const std::string& name, std::function<void(const PageEvent&)> run) {
    // Each permitted action redraws the view after it runs, whether or not it changed anything; a
    // refused action only shows the toast.
    core_.onAction(name, [this, run = std::move(run)](const PageEvent& e) {
      if (!isAdminHere()) {
        core_.showToast(
            core_._tkT("x.d6d50167", "Accès réservé aux administrateurs du club."), "warning");
        return;
      }
      run(e);
      invalidate();
    });
  };
  adminAction("teams-open", [this](const PageEvent& e) { openTeam(boundedId(e, "team")); });
  // Opening always starts from an empty dialog, so any earlier input is dropped.
  adminAction("teams-create-open", [this](const PageEvent&) { create_ = CreateDialog{}; });
  adminAction("teams-create-cancel", [this](const PageEvent&) {
    // Cancel is ignored while the call is pending, so its answer still finds the dialog.
    if (create_ && !create_->busy) create_.reset();
  });
  adminAction("teams-create-submit", [this](const PageEvent& e) { submitCreate(e); });
  adminAction("teams-coaches-open", [this](const PageEvent& e) { openCoaches(boundedId(e, "team")); });
  adminAction("teams-coach-toggle", [this](const PageEvent& e) {
    // Only uids given a switch when the dialog opened (the staff members) can be flipped; any
    // other uid is ignored.
    if (!coaches_ || coaches_->busy) return;
    const auto it = coaches_->switches.find(boundedId(e, "uid"));
    if (it != coaches_->switches.end()) it->second = !it->second;
  });
  adminAction("teams-coaches-save", [this](const PageEvent&) { saveCoaches(); });
  adminAction("teams-coaches-cancel", [this](const PageEvent&) {
    if (coaches_ && !coaches_->busy) coaches_.reset();
  });
  adminAction("teams-delete", [this](const PageEvent& e) { askDelete(boundedId(e, "team")); });
  adminAction("teams-delete-confirm", [this](const PageEvent&) { confirmDelete(); });
  adminAction("teams-delete-cancel", [this](const PageEvent&) {
    if (delete_ && !delete_->busy) delete_.reset();
  });
}

void TeamsPage::invalidate() { core_.invalidate(kViewId); }

void TeamsPage::enter() {
  // The new run drops every answer still pending from an earlier visit.
  const std::uint64_t run = ++run_;
  stage_ = Stage::kChecking;
  admin_ = false;
  teams_.clear();
  members_.clear();
  loadError_.clear();
  create_.reset();
  coaches_.reset();
  delete_.reset();

  Cloud* cloud = core_.cloud();
  const auto user = cloud ? cloud->currentUser() : std::nullopt;
  const std::string clubId = core_.CLUB_CONFIG.clubId;
  // Without a signed-in user or a users collection, the view is left without an alert.
  if (!user || core_.CLUB_CONFIG.usersKey.empty()) return refuse(false);

  struct Reads {
    std::optional<Json> club;
    std::optional<Result<DocSnapshot>> member;
  };
  // Shared by both callbacks, so decide proceeds only once both reads have arrived, in either
  // order.
  auto reads = std::make_shared<Reads>();
  auto decide = [this, run, reads, uid = user->uid] {
    // Returns until both answers are in, and ignores them if a later run has begun.
    if (!reads->club || !reads->member || run != run_) return;
    const Result<DocSnapshot>& member = *reads->member;
    // An unreadable member document says nothing about the account: leave without a verdict.
    if (!member) return refuse(false);
    // A missing member document or a non-admin account gets the alert and is sent away.
    if (!member->exists || !accounts::isClubAdmin(*reads->club, member->data, uid)) {
      return refuse(true);
    }
    admin_ = true;
    load();
  };
  cloud->getDoc("clubs/" + clubId, Source::kDefault, [reads, decide](Result<DocSnapshot> r) {
    // A failed or missing club document becomes an empty object, and the verdict is left to
    // isClubAdmin with the member's data.
    reads->club = r && r->exists ? r->data : Json::object();
    decide();
  });
  cloud->getDoc(core_.CLUB_CONFIG.usersKey + "/" + user->uid, Source::kServer,
                [reads, decide](Result<DocSnapshot> r) {
                  reads->member = std::move(r);
                  decide();
                });
}

void TeamsPage::refuse(bool tell) {
  // Incrementing run_ drops any answers still pending for this visit.
  ++run_;
  if (tell) core_.dialogs().customAlert(core_._tkT("x.d6d50167", "Accès réservé aux administrateurs du club."));
  core_.nav().switchView("home-view");
}

void TeamsPage::load() {
  Cloud* cloud = core_.cloud();
  if (!cloud) return;
  // A new run, so summary answers for the previous list are ignored.
  const std::uint64_t run = ++run_;
  stage_ = Stage::kLoading;
  const std::string clubId = core_.CLUB_CONFIG.clubId;
  invalidate();

  cloud->getQuery(QuerySpec{"clubs/" + clubId + "/teams"}, Source::kDefault,
                  [this, run](Result<QuerySnapshot> snap) {
                    if (run != run_) return;
                    // The view leaves the loading state on the teams answer alone; the members may
                    // arrive later.
                    stage_ = Stage::kReady;
                    invalidate();
                    teams_.clear();
                    if (!snap) {
                      log::warn("club", "équipes illisibles : " + snap.error().message);
                      // The error text is kept for the view, and teams_ stays empty.
                      loadError_ = snap.error().message;
                      return;
                    }
                    loadError_.clear();
                    for (const DocSnapshot& doc : snap->docs) {
                      TeamCard card;
                      card.id = doc.id();
                      card.name = text(doc.data, "name");
                      card.category = text(doc.data, "category");
                      card.season = text(doc.data, "season");
                      teams_.push_back(std::move(card));
                    }
                    // The stored active id if it is still a team, else the first team, else empty
                    // when the club has no team.
                    active_ = club::activeTeamOf(
                                  core_.store().get(activeTeamKey(core_.CLUB_CONFIG.clubId)),
                                  teamIds())
                                  .value_or("");
                    // Summaries are requested only after all the cards exist, each bound to its
                    // index.
                    for (std::size_t i = 0; i < teams_.size(); ++i) loadSummary(run, i);
                  });
  cloud->getQuery(QuerySpec{core_.CLUB_CONFIG.usersKey}, Source::kDefault,
                  [this, run](Result<QuerySnapshot> snap) {
                    if (run != run_) return;
                    members_.clear();
                    if (!snap) {
                      log::warn("club", "membres illisibles : " + snap.error().message);
                      // On failure members_ stays empty, so the coaches dialog opens with no
                      // switches and saving it writes nothing.
                      return;
                    }
                    for (const DocSnapshot& doc : snap->docs) members_.push_back({doc.id(), doc.data});
                    invalidate();
                  });
}

void TeamsPage::loadSummary(std::uint64_t run, std::size_t index) {
  Cloud* cloud = core_.cloud();
  const std::string teamId = teams_[index].id;
  const std::string root = "clubs/" + core_.CLUB_CONFIG.clubId + "/teams/" + teamId + "/app";
  // The card this answer belongs to, or null when the list was reloaded meanwhile. A failed read
  // leaves its figure at zero: the card is drawn all the same.
  auto card = [this, run, index, teamId]() -> TeamCard* {
    // An answer from an earlier run, or for a list whose entry at this index is no longer this
    // team, is dropped.
    if (run != run_ || index >= teams_.size() || teams_[index].id != teamId) return nullptr;
    invalidate();
    return &teams_[index];
  };
  // The three reads update separate figures, each in whatever order its answer arrives.
  cloud->getDoc(root + "/roster", Source::kDefault, [card](Result<DocSnapshot> r) {
    if (TeamCard* c = card(); c && r) c->players = club::playerCount(r->data);
  });
  cloud->getQuery(QuerySpec{root + "/history/matches"}, Source::kDefault,
                  [card](Result<QuerySnapshot> r) {
                    TeamCard* c = card();
                    if (!c || !r) return;
                    std::vector<Json> matches;
                    for (const DocSnapshot& doc : r->docs) matches.push_back(doc.data);
                    c->record = club::winLoss(matches);
                  });
  cloud->getDoc(root + "/calendar", Source::kDefault, [this, card](Result<DocSnapshot> r) {
    // The next match is measured against the scheduler's clock at the time the answer arrives.
    if (TeamCard* c = card(); c && r) c->next = club::nextMatch(r->data, core_.scheduler().now());
  });
}

const TeamsPage::TeamCard* TeamsPage::team(const std::string& id) const {
  const auto it = std::find_if(teams_.begin(), teams_.end(),
                               [&](const TeamCard& t) { return t.id == id; });
  // Null for an unknown id, which makes the dialog openers and openTeam do nothing.
  return it == teams_.end() ? nullptr : &*it;
}

std::vector<std::string> TeamsPage::teamIds() const {
  std::vector<std::string> ids;
  for (const TeamCard& t : teams_) ids.push_back(t.id);
  return ids;
}

void TeamsPage::openTeam(const std::string& teamId) {
  if (!team(teamId)) return;
  openActiveTeam(core_, teamId);
}

std::string TeamsPage::failureText(const std::string& message) const {
  // The client reports a reply without its own text as "HTTP <status>".
  if (message.empty() || message.rfind("HTTP ", 0) == 0) {
    return core_._tkT("x.f9fef077", "Erreur serveur");
  }
  return message;
}

void TeamsPage::submitCreate(const PageEvent& e) {
  if (!create_ || create_->busy) return;
  Cloud* cloud = core_.cloud();
  const club::TeamName typed = club::checkTeamName(e.arg("name"));
  // The trimmed name is stored before validation, so it is kept even when an error follows.
  create_->name = typed.name;
  const std::string category = e.arg("category");
  // An unknown category falls back to seniors, the first one offered.
  create_->category = club::isTeamCategory(category) ? category : "seniors";
  if (typed.problem == club::NameProblem::kMissing) {
    create_->error = core_._tkT("x.a19b4a5f", "Nom requis");
    return;
  }
  if (typed.problem == club::NameProblem::kTooLong) {
    create_->error = core_._tkT("x.df30c15e", "Nom trop long (80 caractères au plus)");
    return;
  }
  if (!cloud) return;
  create_->busy = true;
  create_->error.clear();
  // Not a new run: only a later enter or load drops this answer.
  const std::uint64_t run = run_;
  cloud->callFunction(
      "createTeam",
      {{"clubId", core_.CLUB_CONFIG.clubId}, {"name", create_->name}, {"category", create_->category}},
      [this, run](Result<Json> reply) {
        // The dialog may have been reset by a new visit in the meantime.
        if (run != run_ || !create_) return;
        invalidate();
        if (!reply) {
          create_->busy = false;
          create_->error = failureText(reply.error().message);
          return;
        }
        create_.reset();
        // Makes the team switcher re-read its list forcibly.
        core_.bus().emit("troka:teams-changed");
        load();
      });
}

void TeamsPage::openCoaches(const std::string& teamId) {
  if (!team(teamId)) return;
  CoachDialog dialog;
  dialog.teamId = teamId;
  for (const club::Member& member : members_) {
    if (club::isStaffMember(member.doc)) {
      // Only staff members get a switch; it starts at coachSwitchOn's value, so a coach without
      // teamIds starts off.
      dialog.switches[member.uid] = club::coachSwitchOn(member.doc, teamId);
    }
  }
  coaches_ = std::move(dialog);
}

void TeamsPage::saveCoaches() {
  Cloud* cloud = core_.cloud();
  if (!coaches_ || coaches_->busy || !cloud) return;
  std::vector<Write> writes;
  for (const club::Member& member : members_) {
    const auto wanted = coaches_->switches.find(member.uid);
    if (wanted == coaches_->switches.end()) continue;
    // nullopt when the switch already matches the member's state, so unchanged members write
    // nothing.
    if (auto fields = club::coachAssignment(member.doc, coaches_->teamId, wanted->second)) {
      writes.push_back(Write::update(core_.CLUB_CONFIG.usersKey + "/" + member.uid, *fields));
    }
  }
  // Nothing changed, so the dialog closes without any write.
  if (writes.empty()) {
    coaches_.reset();
    return;
  }
  coaches_->busy = true;
  coaches_->error.clear();
  const std::uint64_t run = run_;
  // All the member updates go out in one commit call.
  cloud->commit(std::move(writes), [this, run](Status done) {
    if (run != run_ || !coaches_) return;
    invalidate();
    if (!done.ok()) {
      coaches_->busy = false;
      coaches_->error = failureText(done.error().message);
      return;
    }
    coaches_.reset();
    // Reloaded so that members_ holds the written fields before the dialog is opened again.
    load();
  });
}

void TeamsPage::askDelete(const std::string& teamId) {
  if (!team(teamId)) return;
  if (!club::mayDeleteTeam(teamIds(), teamId)) {
    core_.dialogs().customAlert(
        core_._tkT("x.7e52581f", "Impossible de supprimer la dernière équipe du club."));
    return;
  }
  // Opens the confirmation dialog, replacing any earlier one.
  delete_.emplace().teamId = teamId;
}

void TeamsPage::confirmDelete() {
  Cloud* cloud = core_.cloud();
  if (!delete_ || delete_->busy || !cloud) return;
  // Checked again: the list may have been reloaded since the dialog opened.
  if (!club::mayDeleteTeam(teamIds(), delete_->teamId)) {
    const std::string teamId = delete_->teamId;
    delete_.reset();
    // Asked again, so the administrator sees the alert; nothing happens if the team is gone.
    return askDelete(teamId);
  }
  delete_->busy = true;
  delete_->error.clear();
  const std::uint64_t run = run_;
  // Copied because delete_ is reset before the answer uses the id.
  const std::string teamId = delete_->teamId;
  cloud->callFunction(
      "deleteTeam", {{"clubId", core_.CLUB_CONFIG.clubId}, {"teamId", teamId}},
      [this, run, teamId](Result<Json> reply) {
        if (run != run_ || !delete_) return;
        invalidate();
        if (!reply) {
          delete_->busy = false;
          delete_->error = failureText(reply.error().message);
          return;
        }
        delete_.reset();
        // teamIds() still holds the deleted team because the list has not been reloaded;
        // activeAfterDelete removes it. Deleting active u17 from [seniors, u17, u15] gives
        // seniors.
        const auto next = club::activeAfterDelete(teamIds(), teamId, active_);
        core_.bus().emit("troka:teams-changed");
        // The application still shows the deleted team's data: it reopens on the new active one.
        if (teamId == active_ && next) return openActiveTeam(core_, *next);
        // When another team was deleted, or no team remains to open, the list is reloaded in
        // place.
        load();
      });
}

}  // namespace troka
