// The markup of the members page and of the players' visibility page.
#include <algorithm>

#include "base/html.h"
#include "base/positions.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/members/members_page.h"
#include "core/nav/navigation.h"

namespace troka {
namespace {

// Any role other than "admin" or "coach", including an empty one, gets the player badge.
std::string roleBadge(const Core& core, const std::string& role) {
  if (role == "admin") return core._tkT("m.badgeAdmin", "Admin");
  if (role == "coach") return core._tkT("m.badgeCoach", "Coach");
  return core._tkT("m.badgePlayer", "Joueur");
}

// Turns the action arguments into JSON text, which is what every data-args attribute on this page
// holds.
std::string args(const Json& j) { return j.dump(); }

// A labelled input of a dialog: id "<prefix><name>", its changes sent as `action` {field: name}.
void textField(Html& h, const char* action, const char* prefix, const char* name, const std::string& label,
               const std::string& value, const char* type) {
  // Every text field of the invite and edit dialogs is limited to 120 characters. Its data-args
  // holds only the field name, so the value that comes back with the change event is matched to
  // that field.
  h.open("label", {{"class", "match-field"}})
      .element("span", {}, label)
      .empty("input", {{"class", "troka-input"}, {"id", std::string(prefix) + name}, {"type", type}, {"value", value},
                       {"maxlength", "120"}, {"data-action", action}, {"data-args", args({{"field", name}})}})
      .close("label");
}

}  // namespace

// The toolbar is always drawn first, then the invite and edit dialogs if they are open. An error
// message replaces the list even when cards are already loaded. The loading text is shown only
// while there are no cards yet, so a reload keeps the old cards on screen.
void MembersPage::renderMembers(Html& h) const {
  h.open("div", {{"class", "members-toolbar"}})
      .element("button", {{"class", "btn btn-primary"}, {"id", "member-invite-open"}, {"data-action", "member-invite-open"}},
               core_._tkT("m.invite", "Inviter un membre"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "members-load"}}, core_._tkT("m.reload", "Actualiser"))
      .close("div");
  if (inviting_) renderInvite(h);
  if (editing_) renderEdit(h);
  if (!error_.empty()) {
    h.element("p", {{"class", "members-error"}, {"role", "alert"}}, error_);
    return;
  }
  if (loading_ && cards_.empty()) {
    h.element("p", {{"class", "muted"}}, core_._tkT("m.loading", "Chargement…"));
    return;
  }
  if (cards_.empty()) {
    h.element("p", {{"class", "muted"}}, core_._tkT("m.noneInTeam", "Aucun membre rattaché à cette équipe"));
    return;
  }
  h.open("ul", {{"class", "members-list"}, {"id", "members-list"}});
  for (const members::MemberCard& c : cards_) {
    // The line under the name is "#" plus the player id when the member has one, for example "#7".
    // Otherwise it is "Administrateur" for an admin, and "Entraîneur" for any other role.
    const std::string sub = c.playerId ? "#" + std::to_string(*c.playerId)
                            : c.role == "admin" ? core_._tkT("m.administrator", "Administrateur")
                                                : core_._tkT("m.coachLabel", "Entraîneur");
    h.open("li", {{"class", "member-card role-" + c.role}, {"data-uid", c.uid}});
    // The member's own card gets an empty action and is disabled, so the actions dialog can never
    // open for oneself.
    h.open("button", {{"class", "member-open"}, {"data-action", c.self ? "" : "member-open"},
                      {"data-args", args({{"uid", c.uid}})}, Attr::when("disabled", c.self)});
    if (!c.photo.empty())
      h.empty("img", {{"class", "member-photo"}, {"src", c.photo}, {"alt", ""}});
    else
      h.element("span", {{"class", "member-initials"}, {"aria-hidden", "true"}}, c.initials);
    h.element("strong", {{"class", "member-name"}}, c.displayName)
        .element("span", {{"class", "member-badge role-" + c.role}}, roleBadge(core_, c.role))
        .element("span", {{"class", "member-sub"}}, sub);
    if (c.self) h.element("span", {{"class", "member-self"}}, core_._tkT("m.you", "Vous"));
    h.close("button");
    // The actions dialog is drawn only inside the card whose uid matches openUid_, so at most one
    // card shows it at a time.
    if (openUid_ == c.uid) renderActions(h, c);
    h.close("li");
  }
  h.close("ul");
}

// Each role button is left out when it matches the member's current role. A coach, for example,
// sees only "Promouvoir administrateur" and "Définir joueur". Removing the member and closing the
// dialog are always offered.
void MembersPage::renderActions(Html& h, const members::MemberCard& c) const {
  h.open("div", {{"class", "member-actions"}, {"role", "dialog"}, {"id", "member-actions"}});
  const auto action = [&](const char* role, const std::string& label) {
    if (c.role != role)
      h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "member-role"},
                           {"data-args", args({{"uid", c.uid}, {"role", role}})}},
                label);
  };
  h.element("button", {{"class", "btn btn-secondary"}, {"id", "member-edit"}, {"data-action", "member-edit-open"},
                       {"data-args", args({{"uid", c.uid}})}},
            core_._tkT("m.editInfo", "Modifier les infos"));
  action("admin", core_._tkT("m.promoteAdmin", "Promouvoir administrateur"));
  action("coach", core_._tkT("m.makeCoach", "Définir entraîneur"));
  action("player", core_._tkT("m.makePlayer", "Définir joueur"));
  h.element("button", {{"class", "btn btn-danger"}, {"id", "member-remove"}, {"data-action", "member-remove"},
                       {"data-args", args({{"uid", c.uid}})}},
            core_._tkT("m.removeFromClub", "Retirer du club"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "member-close"}}, core_._tkT("common.close", "Fermer"))
      .close("div");
}

void MembersPage::renderInvite(Html& h) const {
  const auto field = [&](const char* name, const std::string& label, const std::string& value, const char* type) {
    textField(h, "member-invite-field", "invite-", name, label, value, type);
  };
  h.open("div", {{"class", "match-setup-card member-invite"}, {"role", "dialog"}, {"id", "member-invite"}})
      .element("h3", {}, core_._tkT("m.invite", "Inviter un membre"));
  // The role segments send field "role" through the same action as the text fields, and the fields
  // shown below depend on which role is active.
  h.open("div", {{"class", "settings-segmented"}, {"role", "group"}});
  for (const char* role : {"player", "coach", "admin"})
    h.element("button", {{"class", invite_.role == role ? "segment active" : "segment"}, {"data-action", "member-invite-field"},
                         {"data-args", args({{"field", "role"}, {"value", role}})}},
              roleBadge(core_, role));
  h.close("div");
  field("email", core_._tkT("m.email", "Email"), invite_.email, "email");
  field("firstName", core_._tkT("m.firstName", "Prénom"), invite_.firstName, "text");
  field("lastName", core_._tkT("m.lastName", "Nom"), invite_.lastName, "text");
  field("birthDate", core_._tkT("m.birthDate", "Date de naissance"), invite_.birthDate, "date");
  // Only the player role asks for roster and sports details. Coaches choose teams and a function,
  // and admins choose a club function.
  if (invite_.role == "player") {
    h.open("div", {{"class", "settings-segmented"}, {"role", "group"}});
    for (const auto& [mode, label] : {std::pair<const char*, std::string>{"existing", core_._tkT("m.playerExisting", "Joueur du roster")},
                                      std::pair<const char*, std::string>{"new", core_._tkT("m.playerNew", "Nouveau joueur")}})
      h.element("button", {{"class", invite_.playerMode == mode ? "segment active" : "segment"}, {"id", std::string("invite-mode-") + mode},
                           {"data-action", "member-invite-field"}, {"data-args", args({{"field", "playerMode"}, {"value", mode}})}},
                label);
    h.close("div");
    // Any playerMode other than "new" shows the roster picker, so a form that has never been
    // touched starts on an existing player.
    if (invite_.playerMode == "new") {
      field("jersey", core_._tkT("m.jerseyNumber", "Numéro de maillot"), invite_.jersey, "number");
      field("nickname", core_._tkT("m.nickname", "Surnom (facultatif)"), invite_.nickname, "text");
    } else {
      renderRosterSelect(h, "member-invite-field", "invite-player", invite_.playerId);
    }
    field("license", core_._tkT("m.license", "Licence"), invite_.license, "text");
    field("height", core_._tkT("acc.height", "Taille (cm)"), invite_.height, "number");
    renderPositionSelect(h, "member-invite-field", "invite-position", invite_.position);
  } else if (invite_.role == "coach") {
    renderTeamToggles(h, "member-invite-field", invite_.teamIds);
    renderFunctionSelect(h, "member-invite-field", "coach", invite_.subRole);
  } else {
    renderFunctionSelect(h, "member-invite-field", "admin", invite_.clubRole);
  }
  if (!inviteError_.empty()) h.element("p", {{"class", "members-error"}, {"role", "alert"}}, inviteError_);
  // While sending_ is set, the send button is disabled and its label changes, so a second
  // invitation cannot be started until the first one ends.
  h.open("div", {{"class", "match-modal-row"}})
      .element("button", {{"class", "btn btn-primary"}, {"id", "invite-send"}, {"data-action", "member-invite-send"},
                          Attr::when("disabled", sending_)},
               sending_ ? core_._tkT("m.sending", "Envoi en cours…") : core_._tkT("m.send", "Envoyer"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "member-invite-close"}}, core_._tkT("common.cancel", "Annuler"))
      .close("div")
      .close("div");
}

// The roster is read from the store each time the picker is drawn. Entries that are not objects,
// or whose id does not give a jersey number, are skipped. The stable sort orders players by number
// and keeps roster order for equal numbers.
void MembersPage::renderRosterSelect(Html& h, const char* action, const char* id, const std::string& value) const {
  const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"), Json::array());
  std::vector<std::pair<int, std::string>> players;
  for (const Json& p : roster.is_array() ? roster : Json::array())
    if (p.is_object())
      if (const auto n = members::jerseyNumber(p.value("id", Json()))) players.emplace_back(*n, members::fieldText(p, "name"));
  std::stable_sort(players.begin(), players.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // With no usable players the select is disabled and holds only the empty-roster option.
  h.open("select", {{"class", "troka-input"}, {"id", id}, {"data-action", action}, {"data-args", args({{"field", "playerId"}})},
                    Attr::when("disabled", players.empty())});
  if (players.empty()) {
    h.element("option", {{"value", ""}}, core_._tkT("m.emptyRoster", "Aucun joueur dans l'effectif"));
  } else {
    h.element("option", {{"value", ""}}, "—");
    for (const auto& [number, name] : players) {
      const std::string n = std::to_string(number);
      // The selection compares text, so a value "7" selects option "7", while "07" would select
      // nothing.
      h.element("option", {{"value", n}, Attr::when("selected", value == n)}, "#" + n + " — " + name);
    }
  }
  h.close("select");
}

void MembersPage::renderPositionSelect(Html& h, const char* action, const char* id, const std::string& value) const {
  h.open("label", {{"class", "match-field"}})
      .element("span", {}, core_._tkT("acc.position", "Poste"))
      .open("select", {{"class", "troka-input"}, {"id", id}, {"data-action", action}, {"data-args", args({{"field", "position"}})}})
      .element("option", {{"value", ""}}, "—");
  // The options follow positions::list in its order, each with the value as the label's default
  // text, after an empty "—" choice.
  for (const positions::Position& p : positions::list)
    h.element("option", {{"value", p.value}, Attr::when("selected", value == p.value)}, core_._tkT(p.key, p.value));
  h.close("select").close("label");
}

// The team toggles come from teams_. When there are no teams, a message is shown instead, and
// chosen team ids that do not match any listed team are not displayed.
void MembersPage::renderTeamToggles(Html& h, const char* action, const std::vector<std::string>& chosen) const {
  if (teams_.empty()) {
    h.element("p", {{"class", "muted"}}, core_._tkT("m.noTeams", "Aucune équipe disponible dans le club."));
    return;
  }
  h.open("div", {{"class", "member-teams"}, {"role", "group"}});
  for (const TeamInfo& team : teams_) {
    // A team is shown as pressed when its id is in the chosen list. The click sends field "team"
    // with that id, and how the change is applied is left to the action's handler.
    const bool on = std::find(chosen.begin(), chosen.end(), team.id) != chosen.end();
    h.open("button", {{"class", on ? "segment active" : "segment"}, {"data-action", action}, {"data-team", team.id},
                      {"data-args", args({{"field", "team"}, {"value", team.id}})}, {"aria-pressed", on ? "true" : "false"}})
        .text(team.name.empty() ? team.id : team.name);
    if (!team.category.empty()) h.element("small", {{"class", "member-team-category"}}, team.category);
    h.close("button");
  }
  h.close("div");
}

// The select id is the action followed by "-subRole" or "-clubRole", for example
// "member-invite-field-subRole". Any role other than "coach" gets the club function list.
void MembersPage::renderFunctionSelect(Html& h, const char* action, const std::string& role,
                                       const std::string& value) const {
  const bool coach = role == "coach";
  h.open("label", {{"class", "match-field"}})
      .element("span", {}, coach ? core_._tkT("m.coachFunction", "Fonction") : core_._tkT("m.clubFunction", "Fonction au club"))
      .open("select", {{"class", "troka-input"}, {"id", std::string(action) + (coach ? "-subRole" : "-clubRole")},
                       {"data-action", action}, {"data-args", args({{"field", coach ? "subRole" : "clubRole"}})}});
  // There is no empty option here. When value matches no function, none is marked selected and the
  // browser shows the first one.
  for (const members::FunctionLabel& f : coach ? members::coachFunctions() : members::clubFunctions())
    h.element("option", {{"value", f.value}, Attr::when("selected", value == f.value)}, core_._tkT(f.key, f.french));
  h.close("select").close("label");
}

// editing_ is dereferenced without a check, so this must only be called while an edit form is
// open, as renderMembers does.
void MembersPage::renderEdit(Html& h) const {
  const members::EditForm& f = *editing_;
  const auto field = [&](const char* name, const std::string& label, const std::string& value, const char* type) {
    textField(h, "member-edit-field", "edit-", name, label, value, type);
  };
  h.open("div", {{"class", "match-setup-card member-invite member-edit"}, {"role", "dialog"}, {"id", "member-edit-dialog"}})
      .element("h3", {}, core_._tkT("m.editInfo", "Modifier les infos"));
  h.open("div", {{"class", "settings-segmented"}, {"role", "group"}});
  for (const char* role : {"player", "coach", "admin"})
    h.element("button", {{"class", f.role == role ? "segment active" : "segment"}, {"data-action", "member-edit-field"},
                         {"data-args", args({{"field", "role"}, {"value", role}})}},
              roleBadge(core_, role));
  h.close("div");
  field("firstName", core_._tkT("m.firstName", "Prénom"), f.firstName, "text");
  field("lastName", core_._tkT("m.lastName", "Nom"), f.lastName, "text");
  field("birthDate", core_._tkT("m.birthDate", "Date de naissance"), f.birthDate, "date");
  const bool playerRow = std::any_of(f.rows.begin(), f.rows.end(), [](const members::MembershipRow& r) { return r.role == "player"; });
  const bool coachRow = std::any_of(f.rows.begin(), f.rows.end(), [](const members::MembershipRow& r) { return r.role == "coach"; });
  // When the membership rows are unfolded, the player fields follow the rows: they appear if any
  // row has the player role, even for an admin. When the rows are folded, they follow the single
  // role choice.
  if (f.unfolded ? playerRow : f.role == "player") {
    renderRosterSelect(h, "member-edit-field", "edit-player", f.playerId);
    field("license", core_._tkT("m.license", "Licence"), f.license, "text");
    field("height", core_._tkT("acc.height", "Taille (cm)"), f.height, "number");
    renderPositionSelect(h, "member-edit-field", "edit-position", f.position);
  }
  // The team toggles appear only when the rows are folded, because unfolded rows carry their own
  // team choice.
  if (!f.unfolded && f.role == "coach") renderTeamToggles(h, "member-edit-field", f.teamIds);
  // The coach function follows the same rule as the player fields: any coach row when unfolded, or
  // the coach role when folded.
  if (f.unfolded ? coachRow : f.role == "coach") renderFunctionSelect(h, "member-edit-field", "coach", f.subRole);
  // The club function appears only in the folded view, when the role is admin.
  if (!f.unfolded && f.role == "admin") renderFunctionSelect(h, "member-edit-field", "admin", f.clubRole);

  // The unfold button sends field "unfold" with no value, and aria-expanded shows the current
  // state.
  h.element("button", {{"class", "btn btn-ghost member-rows-toggle"}, {"id", "edit-unfold"}, {"data-action", "member-edit-field"},
                       {"data-args", args({{"field", "unfold"}})}, {"aria-expanded", f.unfolded ? "true" : "false"}},
            core_._tkT("m.memberships", "Appartenances (équipe + rôle)"));
  if (f.unfolded) {
    h.open("ul", {{"class", "member-rows"}, {"id", "edit-rows"}});
    // The row index is part of each field name, for example "row-team-2" or "row-remove-2", so
    // that a change points to one row. The indexes follow the current order of the rows.
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
      const std::string n = std::to_string(i);
      h.open("li", {{"class", "member-row"}})
          .open("select", {{"class", "troka-input"}, {"id", "edit-row-team-" + n}, {"data-action", "member-edit-field"},
                           {"data-args", args({{"field", "row-team-" + n}})}})
          .element("option", {{"value", ""}}, "—");
      // An empty team id counts as known because the "—" option stands for it. A team id that
      // matches no listed team gets an extra selected option, so that id is still shown and kept.
      bool known = f.rows[i].teamId.empty();
      for (const TeamInfo& team : teams_) {
        known = known || team.id == f.rows[i].teamId;
        h.element("option", {{"value", team.id}, Attr::when("selected", team.id == f.rows[i].teamId)},
                  team.name.empty() ? team.id : team.name);
      }
      if (!known) h.element("option", {{"value", f.rows[i].teamId}, {"selected", ""}}, f.rows[i].teamId);
      h.close("select")
          .open("select", {{"class", "troka-input"}, {"id", "edit-row-role-" + n}, {"data-action", "member-edit-field"},
                           {"data-args", args({{"field", "row-role-" + n}})}});
      // Rows can only be player or coach; the admin role exists only as the folded choice.
      for (const char* role : {"player", "coach"})
        h.element("option", {{"value", role}, Attr::when("selected", f.rows[i].role == role)}, roleBadge(core_, role));
      h.close("select")
          .element("button", {{"class", "btn btn-ghost"}, {"data-action", "member-edit-field"},
                              {"data-args", args({{"field", "row-remove-" + n}})},
                              {"aria-label", core_._tkT("x.54ec24a1", "Retirer")}},
                   "×")
          .close("li");
    }
    h.close("ul").element("button", {{"class", "btn btn-ghost"}, {"id", "edit-row-add"}, {"data-action", "member-edit-field"},
                                     {"data-args", args({{"field", "row-add"}})}},
                          core_._tkT("m.addMembership", "Ajouter une appartenance"));
  }
  // While editSaving_ is set, the save button is disabled and shows the saving label.
  if (!editError_.empty()) h.element("p", {{"class", "members-error"}, {"role", "alert"}}, editError_);
  h.open("div", {{"class", "match-modal-row"}})
      .element("button", {{"class", "btn btn-primary"}, {"id", "edit-save"}, {"data-action", "member-edit-save"},
                          Attr::when("disabled", editSaving_)},
               editSaving_ ? core_._tkT("m.saving", "Enregistrement…") : core_._tkT("acc.save", "Enregistrer"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "member-edit-close"}}, core_._tkT("common.cancel", "Annuler"))
      .close("div")
      .close("div");
}

// The hidden tabs are read from navigation each time the page is drawn, so the grid shows the
// current state after every toggle.
void MembersPage::renderVisibility(Html& h) const {
  const std::vector<std::string> hidden = core_.nav().hiddenPlayerTabs();
  h.element("p", {{"class", "muted"}}, core_._tkT("m.visibilityHint", "Coche ce que les joueurs ne voient pas."));
  h.open("div", {{"class", "visibility-grid"}, {"id", "visibility-grid"}});
  for (const auto& [tab, label] : members::hideablePlayerTabs()) {
    const bool off = std::find(hidden.begin(), hidden.end(), tab) != hidden.end();
    h.element("button", {{"class", off ? "visibility-tab is-hidden" : "visibility-tab"}, {"data-action", "visibility-tab"},
                         {"data-args", args({{"tab", tab}})}, {"aria-pressed", off ? "true" : "false"}},
              std::string(off ? "🚫 " : "👁 ") + label);
  }
  h.close("div");
  // The team-stats option counts as on only when the stored value is exactly "1"; a missing key is
  // read as "0".
  const bool team = core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam")).value_or("0") == "1";
  h.element("button", {{"class", team ? "btn btn-primary" : "btn btn-ghost"}, {"id", "visibility-team-stats"},
                       {"data-action", "visibility-team-stats"}, {"aria-pressed", team ? "true" : "false"}},
            core_._tkT("m.teamStats", "Stats de l'équipe"));
  // An empty state, or any value other than the three handled here, shows no status line.
  if (visibilityState_ == "saving")
    h.element("p", {{"class", "muted"}, {"role", "status"}}, core_._tkT("m.saving", "Enregistrement…"));
  else if (visibilityState_ == "saved")
    h.element("p", {{"class", "muted"}, {"role", "status"}},
              core_._tkT("m.visibilitySaved", "Modifications enregistrées · synchronisées côté joueurs"));
  else if (visibilityState_ == "failed")
    h.element("p", {{"class", "members-error"}, {"role", "alert"}},
              core_._tkT("m.visibilityFailed", "Échec de la synchronisation — touchez à nouveau pour réessayer"));
}

}  // namespace troka
