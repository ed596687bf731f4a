/*
 * Drives the match setup form. The constructor registers the view's renderer, the reset run before
 * each opening, and one handler per page action, and each handler edits the private form members
 * that render reads back. A planned match enters through openPlannedMatch, which stores the club's
 * planned-match key so that the reset keeps its opponent. The form ends in startMatch, which
 * gathers the roster, squad, encounter and opponent numbers into one start input and hands the
 * started match to LiveMatch before switching to the live view.
 */
#include "match/setup_page.h"

#include <algorithm>

#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "match/live_match.h"
#include "match/opp_name_book_store.h"
#include "roster/roster_query.h"

namespace troka {
namespace {

// Accepts one to three decimal digits only, so the range is 0 to 999. For example, "7" gives 7,
// while "", "-1", "1000" or "4a" give no value, and the calling handler then does nothing.
std::optional<int> intArg(const PageEvent& e, const char* name) {
  const std::string text = e.arg(name);
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Emits one object per player with the jersey number as id and the name. Each optional text field
// is added only when it is non-empty, and without a RosterQuery the array stays empty.
Json rosterRecords(const Core& core) {
  Json records = Json::array();
  if (const RosterQuery* roster = core.find<RosterQuery>()) {
    for (const RosterPlayer& p : roster->players()) {
      Json record = {{"id", p.number}, {"name", p.name}};
      if (!p.firstName.empty()) record["firstName"] = p.firstName;
      if (!p.lastName.empty()) record["lastName"] = p.lastName;
      if (!p.uid.empty()) record["uid"] = p.uid;
      if (!p.position.empty()) record["position"] = p.position;
      if (!p.licenseNumber.empty()) record["licenseNumber"] = p.licenseNumber;
      records.push_back(std::move(record));
    }
  }
  return records;
}

}  // namespace

SetupPage::SetupPage(Core& core, LiveMatch& live, OppNameBookStore& names)
    : core_(core), live_(live), names_(names) {
  core_.nav().setViewRenderer("setup-view", [this](Html& h, const ViewEntry&) { render(h); });
  // Opening the setup starts a fresh form; the opponent chosen stays only for a planned match.
  core_.nav().onPrepare("setup-view", [this](const ViewEntry& entry) {
    reset();
    film_ = entry.route.mode == "film";  // "Analyse vidéo": the match is scored from its film
  });

  core_.onAction("match-setup-toggle", [this](const PageEvent& e) {
    if (auto id = intArg(e, "id")) togglePlayer(*id);
  });
  core_.onAction("match-setup-reuse", [this](const PageEvent&) { reuseLastSquad(); });
  core_.onAction("match-setup-field", [this](const PageEvent& e) {
    const std::string field = e.arg("field");
    // Every value is cut to 80 bytes first. Location and type accept only the exact option values
    // the view renders, so any other value leaves the member as it was. The date keeps 16
    // characters, the length of "YYYY-MM-DDTHH:MM".
    const std::string value = e.arg("value").substr(0, 80);
    if (field == "opponent") setOpponent(value);
    else if (field == "location" && (value == "Domicile" || value == "Extérieur")) location_ = value;
    else if (field == "type" && (value == "Championnat" || value == "Coupe" || value == "Amical"))
      matchType_ = value;
    else if (field == "datetime") dateTime_ = value.substr(0, 16);
  });
  core_.onAction("match-opp-toggle", [this](const PageEvent& e) {
    // intArg allows up to 999, so this extra bound keeps grid numbers within 0..99; a request for
    // 120 is dropped without a message.
    if (auto n = intArg(e, "n"); n && *n <= 99) match::toggleOppNumber(oppGrid_, *n);
  });
  core_.onAction("match-opp-add", [this](const PageEvent& e) {
    // The typed text is cut to 8 bytes before validation, and a refusal only shows a warning,
    // leaving the grid unchanged.
    if (!match::addCustomOppNumber(oppGrid_, e.arg("number").substr(0, 8)))
      core_.showToast(core_._tkT("prep.oppNumberInvalid", "Numéro entre 0 et 99."), "warning");
  });
  core_.onAction("match-opp-names-open", [this](const PageEvent&) { namesOpen_ = true; });
  core_.onAction("match-opp-names-close", [this](const PageEvent&) { namesOpen_ = false; });
  core_.onAction("match-opp-name", [this](const PageEvent& e) {
    if (auto n = intArg(e, "n")) setOppName(*n, e.arg("value").substr(0, 200));
  });
  core_.onAction("match-start", [this](const PageEvent&) { startMatch(false); });
  // A match closed too early comes back; its next close replaces the record it left.
  core_.onAction("match-reopen", [this](const PageEvent&) {
    // The view changes only for staff and only when LiveMatch reports that the reopen succeeded.
    if (staff() && live_.reopenEndedEarly()) core_.nav().switchView("game-view");
  });
}

bool SetupPage::staff() const { return trokaIsStaff(core_); }

void SetupPage::reset() {
  squad_ = {};
  oppGrid_ = {};
  namesOpen_ = false;
  // The planned-match key written by openPlannedMatch decides whether the opponent survives. The
  // name map is then reloaded from the book for whichever opponent remains.
  const bool planned =
      core_.store().get(core_.CLUB_CONFIG.clubId + "_planned_match_id").has_value();
  if (!planned) opponent_.clear();
  setupNames_ = names_.bookFor(opponent_);
}

void SetupPage::openPlannedMatch(const PlannedSetup& planned) {
  if (!staff()) return;
  // The key and the opponent must be set before switchView, because the switch runs the reset,
  // which clears the opponent unless the key is stored. The encounter fields and squad are written
  // after the switch because the reset empties the squad.
  core_.store().set(core_.CLUB_CONFIG.clubId + "_planned_match_id", planned.plannedId);
  opponent_ = planned.opponent.substr(0, 80);
  if (!core_.nav().switchView("setup-view")) return;
  const std::string& type = planned.matchType;
  matchType_ = type == "Coupe" || type == "Amical" ? type : "Championnat";
  location_ = planned.location == "Extérieur" ? "Extérieur" : "Domicile";
  dateTime_ = planned.dateTime.substr(0, 16);
  if (!planned.squad) return;
  const RosterQuery* roster = core_.find<RosterQuery>();
  // Keeps the planned order but skips numbers missing from the roster and duplicates, stopping at
  // 12; for example, {4, 4, 99, 5} with 99 off the roster gives {4, 5}. Nobody is added when no
  // RosterQuery is offered, and no starter is chosen here.
  for (int id : *planned.squad) {
    if (squad_.matchSquad.size() >= 12) break;
    if (roster && roster->player(id) &&
        std::find(squad_.matchSquad.begin(), squad_.matchSquad.end(), id) == squad_.matchSquad.end())
      squad_.matchSquad.push_back(id);
  }
}

void SetupPage::togglePlayer(int id) {
  if (!staff()) return;
  const RosterQuery* roster = core_.find<RosterQuery>();
  if (!roster || !roster->player(id)) return;
  // togglePlayerSetup decides the new squad and starter state; only the full-squad outcome is
  // reported to the user.
  if (match::togglePlayerSetup(squad_, id) == match::SquadTap::kSquadFull)
    core_.showToast(core_._tkT("x.20dfc3f1", match::kSquadFull), "warning");
}

Json SetupPage::lastMatchRecord() const {
  // The first element of the team's stored history counts as the last match. A missing, non-array
  // or empty history gives a null Json, which renderSquad checks to hide the reuse button.
  const Json history = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "history"));
  return history.is_array() && !history.empty() ? history.front() : Json();
}

void SetupPage::reuseLastSquad() {
  if (!staff()) return;
  std::vector<int> ids;
  if (const RosterQuery* roster = core_.find<RosterQuery>())
    for (const RosterPlayer& p : roster->players()) ids.push_back(p.number);
  // The whole selection is replaced by what reuseLastSquad derives from the last record and the
  // current roster numbers.
  squad_ = match::reuseLastSquad(lastMatchRecord(), ids);
}

void SetupPage::setOpponent(const std::string& name) {
  opponent_ = name;
  setupNames_ = names_.bookFor(opponent_);
}

void SetupPage::setOppName(int number, const std::string& text) {
  const std::string clean = match::cleanOppName(text);
  const std::string key = std::to_string(number);
  // A name that cleans to nothing removes the number from the form's map. In both cases the single
  // entry is written to this opponent's book immediately.
  if (clean.empty()) setupNames_.erase(key);
  else setupNames_[key] = clean;
  names_.saveBookFor(opponent_, {match::OppRosterEntry{number, false, clean, Json::object()}});
}

std::vector<match::OppRosterEntry> SetupPage::selectedOpp() const {
  // When a match is running, its opponent roster is merged with the grid, the form's names and the
  // book. The same list feeds both the names dialog and the start input.
  const match::MatchState* running = const_cast<LiveMatch&>(live_).state();
  return match::getSelectedOppNumbers(oppGrid_, running ? running->oppRoster
                                                          : std::vector<match::OppRosterEntry>{},
                                      setupNames_, names_.bookFor(opponent_));
}

void SetupPage::startMatch(bool confirmed) {
  if (!staff() || !match::canStartMatch(squad_)) return;
  if (!confirmed && live_.matchInProgress()) {
    // With a match already running, the start waits for confirmation. The callback re-enters with
    // confirmed set, which also runs the staff and squad checks again.
    core_.dialogs().customConfirm(core_._tkT("alert.startOverOngoing", match::kStartOverOngoing),
                                  [this] { startMatch(true); });
    return;
  }
  match::StartInput input;
  input.teamRoster = rosterRecords(core_);
  input.setup = squad_;
  input.opponentField = opponent_;
  if (const match::MatchState* previous = live_.state())
    input.previousOpponentName = previous->opponentName;
  input.matchType = matchType_;
  input.matchLocation = location_;
  input.oppRoster = selectedOpp();
  input.opts = live_.loadOptions();
  input.nowMs = core_.scheduler().now();
  input.film = film_;
  match::StartedMatch started = match::startMatch(input);
  if (!dateTime_.empty()) started.state.extra["matchDateTime"] = dateTime_;
  // If LiveMatch refuses the start, the view stays on the setup with the form intact.
  if (!live_.start(std::move(started))) return;
  core_.nav().switchView("live-action");
}

}  // namespace troka
