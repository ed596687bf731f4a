/*
 * Connects the players view's actions to edits of Roster's records and saves them. Each action
 * checks the user is staff, edits baseRoster through roster:: helpers, then persist refreshes
 * identity_, announces the change, saves and shows a toast. An edit is checked on a copy, may
 * upload a photo first, is checked again, renumbers team records when the number changed, saves,
 * and mirrors to member documents. adding_, addError_, editing_, editError_ and photo_ hold the
 * page's form state.
 */
#include "roster/roster_module.h"

#include "base/log.h"
#include "core/club/season.h"
#include "core/club/store_helpers.h"
#include "core/core.h"
#include "core/members/staff_band.h"
#include "core/i18n/locale_tables.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/sync/team_sync.h"
#include "roster/roster.h"
#include "roster/photo_rules.h"
#include "roster/renumber.h"

namespace troka {
namespace {

// Numeric ids are dumped as text, e.g. 200 gives "200"; any other id gives "" and that match's
// cloud update is skipped.
std::string matchDocId(const Json& match) {
  const Json id = match.is_object() ? match.value("id", Json()) : Json();
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number()) return id.dump();
  return "";
}

roster::EditForm editFormOf(const PageEvent& e) {
  return {e.arg("number"), e.arg("firstName"), e.arg("lastName"),      e.arg("position"),
          e.arg("age"),    e.arg("height"),    e.arg("weight"),        e.arg("licenseNumber")};
}

}  // namespace

RosterModule::RosterModule(Core& core, Roster& roster, const LicenceLinkAction& licenceLink)
    : core_(core), roster_(roster), licenceLink_(licenceLink), photo_(core, roster) {
  // Matches arriving in the history get the stable identities of the players they name.
  core_.sync().addMatchStatsFilter([this](Json& stats) {
    // The identity lookup is refreshed from the current records on each call; the filter reports a
    // change when at least one uid was stamped.
    identity_.setRoster(roster_.baseRoster);
    return identity_.stampMatchUids(stats) > 0;
  });
  core_.bus().on("troka:roster-changed", [this](const Json&) { identity_.setRoster(roster_.baseRoster); });

  core_.nav().setViewRenderer("players-view", [this](Html& h, const ViewEntry&) { render(h); });
  if (StaffBand* band = core_.find<StaffBand>()) band->showOn("players-view");

  // A player invited as a new member joins the roster at once.
  core_.bus().on("troka:roster-add-player", [this](const Json& p) {
    // Ignored unless the payload is an object and the current user is staff.
    if (!p.is_object() || !trokaIsStaff(core_)) return;
    // A missing or non-string field reads as "".
    const auto text = [&](const char* key) { return p.value(key, Json()).is_string() ? p[key].get<std::string>() : ""; };
    const roster::AddForm form{text("number"), text("firstName"), text("lastName")};
    if (roster::addPlayer(roster_.baseRoster, form, identity::newUid()) != roster::Outcome::kOk) return;
    // A given name replaces the added record's name, cut to its first 80 characters.
    if (const auto number = identity::numberOf(Json(form.number)); number && !text("name").empty())
      if (Json* added = roster::findPlayer(roster_.baseRoster, *number)) (*added)["name"] = text("name").substr(0, 80);
    persist("", true);
  });
  core_.onAction("roster-add-open", [this](const PageEvent&) {
    if (!staffOrRefuse()) return;
    adding_ = true;
    addError_.clear();
    core_.command("focus", {{"selector", "#roster-add-number"}, {"delay", 50}});
  });
  core_.onAction("roster-add-cancel", [this](const PageEvent&) { adding_ = false; });
  core_.onAction("roster-add", [this](const PageEvent& e) {
    addPlayer({e.arg("number"), e.arg("firstName"), e.arg("lastName")});
  });
  core_.onAction("roster-edit", [this](const PageEvent& e) {
    // An unparsable id opens nothing.
    if (auto id = roster::parseNumber(e.arg("id"))) openEditPlayerModal(*id);
  });
  core_.onAction("roster-edit-cancel", [this](const PageEvent&) {
    editing_.reset();
    photo_.reset();
  });
  core_.onAction("roster-edit-save", [this](const PageEvent& e) { saveEditedPlayer(editFormOf(e)); });
  core_.onAction("roster-delete", [this](const PageEvent& e) {
    if (auto id = roster::parseNumber(e.arg("id"))) deleteBasePlayer(*id);
  });
}

bool RosterModule::staffOrRefuse() {
  if (trokaIsStaff(core_)) return true;
  core_.showToast(core_._tkT("ui.accessDenied", "Accès refusé. Réservé aux coachs."), "error");
  return false;
}

std::string RosterModule::positionLabel(const std::string& value) const {
  const int index = positions::indexOf(roster_.normalizePosition(value));
  if (index < 0) return "";
  return core_._tkT(positions::list[index].key, positions::list[index].value);
}

void RosterModule::persist(std::string okText, bool quietWhenOk,
                           std::function<void(bool confirmed)> saved) {
  // Identity and listeners see the new records before the save, whatever its outcome.
  identity_.setRoster(roster_.baseRoster);
  core_.bus().emit("troka:roster-changed");
  roster_.persist([this, okText, quietWhenOk, saved](TeamSync::SaveResult result) {
    // A write accepted only by this device's cache is not a full success: say it will follow.
    TeamSync::SaveResult shown = result;
    // Offline acceptance reports false to saved and shows a warning, so callers such as applyEdit
    // keep a replaced photo.
    if (shown.ok && shown.offline) shown.ok = false;
    if (saved) saved(shown.ok);
    if (shown.ok && quietWhenOk) return;
    const std::string kind = shown.ok ? "success" : shown.offline ? "warning" : "error";
    // Successes show for 3000 ms, warnings and errors for 6000 ms.
    core_.showToast(roster_.saveMessage(shown, okText), kind, shown.ok ? 3000 : 6000);
  });
}

void RosterModule::addPlayer(const roster::AddForm& form) {
  if (!staffOrRefuse()) return;
  switch (roster::addPlayer(roster_.baseRoster, form, identity::newUid())) {
    case roster::Outcome::kInvalid:
      addError_ = core_._tkT("x.0b32212e", "Remplissez un numéro valide (0–99) et un nom.");
      core_.showToast(addError_, "error");
      return;
    case roster::Outcome::kNumberTaken:
      addError_ = core_._tkT("x.36239670", "Ce numéro existe déjà !");
      core_.showToast(addError_, "error");
      return;
    default:
      break;
  }
  adding_ = false;
  addError_.clear();
  persist("", true);
}

void RosterModule::openEditPlayerModal(int id) {
  if (!staffOrRefuse()) return;
  // An id no longer in the roster opens nothing.
  if (!roster::findPlayer(roster_.baseRoster, id)) return;
  editing_ = id;
  editError_.clear();
  photo_.reset();
}

void RosterModule::saveEditedPlayer(const roster::EditForm& submitted) {
  // Refused while a photo upload is in progress, so two uploads never race for one edit.
  if (!staffOrRefuse() || !editing_ || photo_.uploading()) return;
  roster::EditForm form = submitted;
  form.position = roster_.normalizePosition(form.position);
  // Validation runs on a copy so a rejected form leaves the records untouched.
  Json checked = roster_.baseRoster;
  const roster::EditResult result = roster::editPlayer(checked, *editing_, form);
  if (!editAccepted(result)) return;
  // A new photo is uploaded first; the roster is saved only with its address.
  photo_.uploadNew(result.newNumber, [this, id = *editing_, form](
                                         Result<std::optional<std::string>> uploaded) {
    if (!uploaded) return;  // the upload's message is shown; nothing is saved
    // If the edit was cancelled or another player opened meanwhile, the uploaded file is deleted
    // and nothing saved.
    if (editing_ != id) {
      photo_.deleteReplaced(uploaded->value_or(""));
      return;
    }
    applyEdit(id, form, std::move(*uploaded));
  });
}

bool RosterModule::editAccepted(const roster::EditResult& result) {
  switch (result.outcome) {
    case roster::Outcome::kNotFound:
      editing_.reset();
      photo_.reset();
      return false;
    case roster::Outcome::kInvalid:
      editError_ = core_._tkT("x.b3dfc455", "Nom et numéro valides requis.");
      core_.showToast(editError_, "error");
      return false;
    case roster::Outcome::kNumberTaken:
      editError_ = core_._tkT("m.jerseyTaken",
                              "Le numéro #{num} est déjà attribué à un autre joueur.",
                              {{"num", result.newNumber}});
      core_.showToast(editError_, "error");
      return false;
    case roster::Outcome::kOk:
      break;
  }
  return true;
}

void RosterModule::applyEdit(int id, const roster::EditForm& form,
                             std::optional<std::string> uploadedPhoto) {
  // Checked again: the roster may have changed from the cloud while the photo was uploading.
  Json updated = roster_.baseRoster;
  // Revalidation on a fresh copy: a failure also deletes the just-uploaded photo.
  const roster::EditResult result = roster::editPlayer(updated, id, form);
  if (!editAccepted(result)) {
    if (uploadedPhoto) photo_.deleteReplaced(*uploadedPhoto);
    return;
  }
  // The record is looked up by the number it has after the edit.
  Json& edited = *roster::findPlayer(updated, result.newNumber);
  const std::string replaced = roster::applyPhotoChange(edited, uploadedPhoto, photo_.removed());
  // Copied before updated is moved into the roster, for mirrorToMembers.
  const Json player = edited;
  // References follow the new number before the roster with it is saved.
  if (result.renumbered()) rewriteReferences(result.oldNumber, result.newNumber);
  roster_.baseRoster = std::move(updated);
  editing_.reset();
  photo_.reset();
  // The replaced file goes only once the cloud holds the roster without it.
  persist(core_._tkT("x.580228a3", "Joueur mis à jour avec succès !"), false,
          [this, replaced](bool confirmed) {
            if (confirmed) photo_.deleteReplaced(replaced);
            else if (!replaced.empty()) log::info("roster", "ancienne photo gardée : " + replaced);
          });
  // The old number lets member documents still holding it be found and renumbered.
  mirrorToMembers(player, result.oldNumber);
}

void RosterModule::deleteBasePlayer(int id) {
  if (!staffOrRefuse()) return;
  // Nothing is saved when no player had that number.
  if (!roster::deletePlayer(roster_.baseRoster, id)) return;
  if (editing_ == id) editing_.reset();
  persist("", true);
}

// Every team record names a player by his number: the history kept on this device and its
// cloud documents, this season's trainings and the unavailabilities follow the new number.
// Failures of these side writes are logged and ignored; the roster is saved regardless.
void RosterModule::rewriteReferences(int from, int to) {
  const ClubConfig& config = core_.CLUB_CONFIG;
  const std::string historyKey = trokaTeamKey(config, "history");
  // A missing history key reads as an empty array.
  Json history = Json::parse(core_.store().get(historyKey).value_or("[]"), nullptr, false);
  // renumberHistory returns the indices of matches it changed; only those are sent to the cloud.
  const std::vector<std::size_t> changed = roster::renumberHistory(history, from, to);
  if (!changed.empty()) {
    trokaLsSet(core_.store(), config.clubId, historyKey, history.dump());
    CloudRef matches = core_.sync().teamRef("history").child("matches");
    for (std::size_t index : changed) {
      const Json& match = history[index];
      const std::string id = matchDocId(match);
      if (id.empty()) continue;
      Json fields = Json::object();
      // Only these player-bearing fields are sent, and only those the match has.
      for (const char* field : {"stats", "pbp", "duos", "lineups"})
        if (match.contains(field)) fields[field] = match[field];
      matches.child(id).update(fields, [id](Status s) {
        if (!s) log::warn("roster", "match " + id + " non renuméroté : " + s.error().message);
      });
    }
    core_.bus().emit("troka:history-changed");
  }

  const std::string season = core_.CURRENT_SEASON;
  // Only trainings of the current season are renumbered.
  if (roster::renumberTrainings(core_.trainingsData, from, to, [&season](const Json& training) {
        return seasonOfTraining(training) == season;
      })) {
    trokaLsSet(core_.store(), config.clubId, trokaTeamKey(config, "trainings"),
               core_.trainingsData.dump());
    core_.sync().saveTrainingsToCloud();
  }

  if (roster::renumberUnavailabilities(core_.unavailabilitiesData, from, to)) {
    trokaLsSet(core_.store(), config.clubId, trokaTeamKey(config, "unavailabilities"),
               core_.unavailabilitiesData.dump());
    core_.sync().teamRef("unavailabilities").set({{"items", core_.unavailabilitiesData}}, [](Status s) {
      if (!s) log::warn("roster", "indisponibilités non renumérotées : " + s.error().message);
    }, true);
  }
}

// The member documents linked to the player follow his number (when it changed) and mirror his
// fields, in one update per member.
void RosterModule::mirrorToMembers(const Json& player, int oldNumber) {
  CloudRef users = core_.sync().usersRef();
  // Without a usable users reference no member is touched.
  if (users.inert()) return;
  const std::string teamId = core_.CLUB_CONFIG.teamId;
  const auto newNumber = identity::numberOf(player.value("id", Json()));
  users.getAll([users, player, oldNumber, newNumber, teamId](Result<QuerySnapshot> snap) {
    if (!snap) {
      log::warn("roster", "membres illisibles : " + snap.error().message);
      return;
    }
    for (const DocSnapshot& doc : snap->docs) {
      Json member = doc.data;
      Json update = Json::object();
      // The renumber update is applied to the local member copy so the link test below sees the
      // new number.
      if (newNumber && *newNumber != oldNumber) {
        update = roster::memberRenumberUpdate(member, teamId, oldNumber, *newNumber,
                                              identity::uidOf(player));
        for (auto& [field, value] : update.items()) member[field] = value;
      }
      if (roster::memberLinkedTo(member, teamId, player)) {
        for (auto& [field, value] : roster::memberMirrorUpdate(member, player).items())
          update[field] = value;
      }
      // Members neither renumbered nor linked get no write.
      if (update.empty()) continue;
      const std::string id = doc.id();
      users.child(id).update(update, [id](Status s) {
        if (!s) log::warn("roster", "membre " + id + " non mis à jour : " + s.error().message);
      });
    }
  });
}

}  // namespace troka
