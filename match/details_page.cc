/*
 * Shows one stored match and keeps its state as fields: the viewed id, the period, the sort, which
 * dialogs are open, edit mode and the values typed for correction. The constructor binds each page
 * action to a handler that changes those fields. No match is held between actions: each one finds
 * it again from `viewedId_` in the stored history and the cached archives. `open` resets the
 * per-match state and stores the one-time repairs. `navigate` steps along the list that holds the
 * match. `startEditing` and `saveCorrections` begin and end edit mode. `repaired` builds a fresh
 * corrected copy on every call, and `shownRows` filters and sorts its lines for the table.
 */
#include "match/details_page.h"

#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/file_save.h"
#include "core/nav/access.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "core/sync/team_sync.h"
#include "match/past_match_repairs.h"
#include "roster/identity/identity.h"
#include "roster/roster_query.h"
#include "stats/appearance.h"
#include "stats/match_csv.h"
#include "stats/match_facts.h"
#include "stats/quarter_lines.h"
#include "stats/season_model.h"

namespace troka {
namespace {

// `viewedId_`, the neighbour ids and the cloud document path all take their text from
// `stats::matchIdText` through this helper, so they stay consistent.
std::string idText(const Json& match) { return stats::matchIdText(match); }

}  // namespace

DetailsPage::DetailsPage(Core& core) : core_(core) {
  // The view switches only when `open` found the id, so an unknown id leaves the current view and
  // its state untouched.
  core_.onAction("match-view", [this](const PageEvent& e) {
    if (open(e.arg("id"))) core_.nav().switchView("match-details-view");
  });
  // Any step other than "-1" counts as +1, so a missing or malformed step moves to the older
  // match, which sits at the next index because the list is newest first.
  core_.onAction("details-nav", [this](const PageEvent& e) { navigate(e.arg("step") == "-1" ? -1 : 1); });
  core_.onAction("details-sort", [this](const PageEvent& e) {
    // A key that `findBoxColumn` does not know never reaches `sort_`, so the order stays as it
    // was.
    if (stats::findBoxColumn(e.arg("key"))) sort_.click(e.arg("key"));
  });
  core_.onAction("details-period-menu", [this](const PageEvent&) { periodDialog_ = !periodDialog_; });
  core_.onAction("details-period", [this](const PageEvent& e) {
    const std::string q = e.arg("q");
    // Only a single character from '1' to '4' selects a period; anything else gives 0, the whole
    // match. Example: "3" gives 3, while "all" (sent by the whole-match button) and "12" both give
    // 0.
    period_ = q.size() == 1 && q[0] >= '1' && q[0] <= '4' ? q[0] - '0' : 0;
    periodDialog_ = false;
  });
  // The edit button does both jobs: the first click starts editing and the next one saves.
  core_.onAction("details-edit", [this](const PageEvent&) {
    if (editMode_)
      saveCorrections();
    else
      startEditing();
  });
  core_.onAction("details-edit-field", [this](const PageEvent& e) {
    const std::string field = e.arg("field");
    const std::string id = e.arg("id");
    // A value is kept only in edit mode, for a field that `isCorrectableField` accepts, and for an
    // id of one to four characters, which keeps `std::stoi` well inside int range.
    if (!editMode_ || !match::isCorrectableField(field) || id.empty() || id.size() > 4) return;
    try {
      // `std::stoi` throws on an id with no leading digits, such as "x", and the catch then drops
      // that value. The value is cut to 12 characters, and a later entry for the same id and field
      // replaces the earlier one.
      typed_[{std::stoi(id), field}] = e.arg("value").substr(0, 12);
    } catch (const std::exception&) {
    }
  });
  core_.onAction("details-glossary", [this](const PageEvent&) { glossary_ = !glossary_; });
  core_.onAction("details-export-menu", [this](const PageEvent&) { exportDialog_ = !exportDialog_; });
  core_.onAction("details-csv", [this](const PageEvent&) {
    exportDialog_ = false;
    // The dialog closes for everyone, but the file is written only for staff, even if the event
    // arrives from elsewhere.
    if (trokaIsStaff(core_)) exportCsv();
  });
}

// A fresh SeasonModel is built on every call from the stored history, the cached archives and an
// empty roster, so the result always reflects what is stored now.
std::optional<DetailsPage::Located> DetailsPage::locate(const std::string& id) const {
  if (id.empty()) return std::nullopt;
  const Json history = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "history"), Json::array());
  const Json roster = Json::array();
  const stats::SeasonModel season(history, core_.cachedArchives, core_.CURRENT_SEASON, roster);
  const auto found = season.findMatchDeep(id);
  if (!found) return std::nullopt;
  std::size_t index = 0;
  while (index < found->list->size() && &(*found->list)[index] != found->match) ++index;
  // The source "current" becomes "", so `archive.empty()` means the current season. `repaired`,
  // `persistRepairs` and `saveCorrections` all test for that. Located holds its own copies of the
  // match and the list.
  return Located{*found->match, found->source == "current" ? "" : found->source, index, found->list->size(),
                 *found->list};
}

Json DetailsPage::rosterEntries() const {
  const RosterQuery* query = core_.find<RosterQuery>();
  // Without the RosterQuery subsystem the result is an empty array, and `repaired` then skips
  // number healing.
  return query ? identityEntries(query->players()) : Json::array();
}

Json DetailsPage::repaired(const Located& where, bool* healed, bool* retimed) const {
  Json out = where.match;
  // Old matches follow the players to their current numbers (current season only).
  bool numbers = false;
  // Numbers are healed only for a current-season match object that does not yet carry
  // `_numHealV1`.
  if (where.archive.empty() && out.is_object() && !out.value("_numHealV1", false)) {
    const Json roster = rosterEntries();
    if (!roster.empty()) {
      identity::PlayerIdentity people;
      people.setRoster(roster);
      numbers = people.healMatchNumbers(out);
    }
  }
  // The play-time repair runs on every call, whatever flags the match carries.
  const bool time = match::repairMatchPlayTime(out);
  if (healed) *healed = numbers;
  if (retimed) *retimed = time;
  return out;
}

void DetailsPage::persistRepairs(const Located& where) {
  // Archived matches and non-staff users never write anything, so for them the repairs exist only
  // in the displayed copy.
  if (!where.archive.empty() || !trokaIsStaff(core_)) return;
  const Json& before = where.match;
  bool healed = false, retimed = false;
  Json after = repaired(where, &healed, &retimed);
  // Each repair is kept once per match.
  healed = healed && !before.value("_numHealV1", false);
  retimed = retimed && !before.value("_timeFixV3", false);
  if (!healed && !retimed) return;
  // The cloud gets only the changed parts: always the stats, plus the play-by-play, duos and
  // lineups when player numbers were healed.
  Json fields = {{"stats", after.value("stats", Json())}};
  if (healed) {
    // Each flag is set both on the stored copy and in the cloud fields, so the next open finds it
    // and skips that repair.
    after["_numHealV1"] = fields["_numHealV1"] = true;
    for (const char* key : {"pbp", "duos", "lineups"}) fields[key] = after.value(key, Json());
  }
  if (retimed) after["_timeFixV3"] = fields["_timeFixV3"] = true;
  Json history = where.list;
  history[where.index] = after;
  // The whole history is written back with this match replaced at its index; the store's result is
  // not checked here.
  trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, trokaTeamKey(core_.CLUB_CONFIG, "history"), history.dump());
  if (core_.cloud()) {
    const std::string path = core_.sync().teamRef("history").child("matches").child(idText(before)).path();
    // The commit is sent with no callback, so nothing waits on the server.
    core_.cloud()->commit({Write::set(path, fields, true)}, nullptr);
  }
}

bool DetailsPage::open(const std::string& id) {
  const auto where = locate(id);
  if (!where) return false;
  // The id text of the match that was found is kept, not the argument, so every later `locate`
  // searches for a concrete id.
  viewedId_ = idText(where->match);
  sort_ = stats::SortState{};
  editMode_ = false;
  typed_.clear();
  // `period_` is not reset here, so a chosen period carries over to the next match that opens.
  periodDialog_ = exportDialog_ = false;
  // Repairs are stored only after the state reset, and only when a match was found.
  persistRepairs(*where);
  return true;
}

void DetailsPage::navigate(int step) {
  const auto where = locate(viewedId_);
  if (!where) return;
  // The sum is done in long so that step -1 at index 0 gives -1 instead of wrapping around.
  // Example: at index 1 of 2 matches, step +1 gives 2, which is not below 2, so nothing happens.
  const long next = static_cast<long>(where->index) + step;
  if (next < 0 || next >= static_cast<long>(where->count)) return;
  // Opening the neighbour by id finds it again and stores its repairs as for any other open.
  open(idText(where->list[static_cast<std::size_t>(next)]));
}

void DetailsPage::startEditing() {
  // The role is checked here too, because the action can arrive even when the toolbar hides the
  // button.
  if (!nav::isStaffRole(core_.currentUserRole)) {
    core_.showToast(core_._tkT("ui.accessDenied", "Accès refusé. Réservé aux coachs."), "error");
    return;
  }
  // Corrections are made on the whole match's lines.
  period_ = 0;
  periodDialog_ = false;
  typed_.clear();
  editMode_ = true;
}

void DetailsPage::saveCorrections() {
  // A non-staff save silently drops the typed values and leaves edit mode.
  if (!nav::isStaffRole(core_.currentUserRole)) {
    editMode_ = false;
    typed_.clear();
    return;
  }
  const auto where = locate(viewedId_);
  // An archived or missing match keeps `editMode_` and `typed_` as they are, so nothing typed is
  // lost.
  if (!where || !where->archive.empty()) {
    // Only the current season's matches are kept on this device: say so and keep what was typed.
    core_.showToast(core_._tkT("box.notInHistory", "Match introuvable dans l'historique."), "error");
    return;
  }
  // The corrections go onto the repaired copy, so healed numbers and time are saved together with
  // them.
  Json match = repaired(*where);
  Json rows = match.value("stats", Json::array());
  // `applyCorrections` works on the stats rows, which are then put back into the match.
  match::applyCorrections(rows, typed_);
  match["stats"] = rows;
  Json history = where->list;
  history[where->index] = match;
  const std::string historyKey = trokaTeamKey(core_.CLUB_CONFIG, "history");
  // `savedHere` is false when the local store refused the write, which chooses the failure toast
  // below.
  const bool savedHere = trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, historyKey, history.dump());
  if (core_.cloud()) {
    const std::string path = core_.sync().teamRef("history").child("matches").child(viewedId_).path();
    // Only the stats go to the cloud; the local copy also gets the repairs that were applied.
    core_.cloud()->commit({Write::set(path, {{"stats", rows}}, true)}, nullptr);
  }
  editMode_ = false;
  typed_.clear();
  // Other listeners learn that the history changed; edit mode is cleared whether or not the local
  // save succeeded.
  core_.bus().emit("troka:history-changed");
  if (savedHere)
    core_.showToast(core_._tkT("x.5629a739", "Stats modifiées avec succès !"), "success");
  else
    core_.showToast(core_._tkT("box.localFull", "Mémoire de l'appareil pleine : la correction n'a pas été gardée ici."),
                    "error");
}

void DetailsPage::exportCsv() const {
  const auto where = locate(viewedId_);
  if (!where) return;
  // The export uses the repaired copy, so the file matches the table on screen rather than the raw
  // stored record.
  const Json match = repaired(*where);
  saveFile(core_, stats::matchCsvFileName(core_.CLUB_CONFIG.shortName, match), "text/csv;charset=utf-8",
           stats::matchCsv(match));
}

std::vector<stats::BoxRow> DetailsPage::shownRows(const Json& match) const {
  std::vector<stats::BoxRow> rows;
  // `quarterLines` builds one line per player for `period_`, where 0 is the whole match.
  const Json lines = stats::quarterLines(match, period_);
  for (const Json& p : lines) {
    if (!p.is_object()) continue;
    stats::BoxRow row = stats::boxRowOf(p);
    const stats::Counters& c = row.stats;
    // For the whole match, `appearance::inBoxScore` decides from the court/bench status and the
    // counters. For a period, a row stays only if one of the listed counters is above zero.
    // Example: in Q1, Hugo (4 points) and Tom (2 assists) stay, while Léo and Yanis go.
    const bool kept = period_ == 0 ? stats::appearance::inBoxScore(stats::MatchRow{row.onCourt ? "court" : "bench", c})
                                   : c.pts > 0 || c.ast > 0 || c.oreb > 0 || c.dreb > 0 || c.pa2 > 0 || c.pa3 > 0 ||
                                         c.stl > 0 || c.blk > 0 || c.tov > 0;
    if (kept) rows.push_back(std::move(row));
  }
  // The key "name" sorts by name; any other key sorts by `plainSortValue` of the counters.
  // `sort_.desc` sets the direction in both cases.
  if (sort_.key == "name")
    stats::sortByName(rows, [](const stats::BoxRow& r) { return r.name; }, sort_.desc);
  else
    stats::sortByValue(rows, [&](const stats::BoxRow& r) { return stats::plainSortValue({&r.stats}, sort_.key); },
                       sort_.desc);
  return rows;
}

}  // namespace troka
