// The markup of the members page and of the players' visibility page.
#include <algorithm>

#include "base/html.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/members/members_page.h"
#include "core/nav/navigation.h"

namespace troka {
namespace {

std::string roleBadge(const Core& core, const std::string& role) {
  if (role == "admin") return core._tkT("m.badgeAdmin", "Admin");
  if (role == "coach") return core._tkT("m.badgeCoach", "Coach");
  return core._tkT("m.badgePlayer", "Joueur");
}

std::string args(const Json& j) { return j.dump(); }

}  // namespace

void MembersPage::renderMembers(Html& h) const {
  h.open("div", {{"class", "members-toolbar"}})
      .element("button", {{"class", "btn btn-primary"}, {"id", "member-invite-open"}, {"data-action", "member-invite-open"}},
               core_._tkT("m.invite", "Inviter un membre"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "members-load"}}, core_._tkT("m.reload", "Actualiser"))
      .close("div");
  if (inviting_) renderInvite(h);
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
    const std::string sub = c.playerId ? "#" + std::to_string(*c.playerId)
                            : c.role == "admin" ? core_._tkT("m.administrator", "Administrateur")
                                                : core_._tkT("m.coachLabel", "Entraîneur");
    h.open("li", {{"class", "member-card role-" + c.role}, {"data-uid", c.uid}});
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
    if (openUid_ == c.uid) renderActions(h, c);
    h.close("li");
  }
  h.close("ul");
}

void MembersPage::renderActions(Html& h, const members::MemberCard& c) const {
  h.open("div", {{"class", "member-actions"}, {"role", "dialog"}, {"id", "member-actions"}});
  const auto action = [&](const char* role, const std::string& label) {
    if (c.role != role)
      h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "member-role"},
                           {"data-args", args({{"uid", c.uid}, {"role", role}})}},
                label);
  };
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
    h.open("label", {{"class", "match-field"}})
        .element("span", {}, label)
        .empty("input", {{"class", "troka-input"}, {"id", std::string("invite-") + name}, {"type", type},
                         {"value", value}, {"maxlength", "120"}, {"data-action", "member-invite-field"},
                         {"data-args", args({{"field", name}})}})
        .close("label");
  };
  h.open("div", {{"class", "match-setup-card member-invite"}, {"role", "dialog"}, {"id", "member-invite"}})
      .element("h3", {}, core_._tkT("m.invite", "Inviter un membre"));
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
  if (invite_.role == "player") {
    const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"), Json::array());
    h.open("select", {{"class", "troka-input"}, {"id", "invite-player"}, {"data-action", "member-invite-field"},
                      {"data-args", args({{"field", "playerId"}})}})
        .element("option", {{"value", ""}}, "—");
    for (const Json& p : roster.is_array() ? roster : Json::array())
      if (p.is_object() && p.value("id", Json()).is_number()) {
        const std::string id = std::to_string(p["id"].get<int>());
        h.open("option", {{"value", id}, Attr::when("selected", invite_.playerId == id)})
            .text("#" + id + " — " + (p.value("name", Json()).is_string() ? p["name"].get<std::string>() : ""))
            .close("option");
      }
    h.close("select");
  } else if (invite_.role == "coach") {
    for (const TeamInfo& team : core_.TROKA_TEAMS) {
      const bool on = std::find(invite_.teamIds.begin(), invite_.teamIds.end(), team.id) != invite_.teamIds.end();
      h.element("button", {{"class", on ? "segment active" : "segment"}, {"data-action", "member-invite-field"},
                           {"data-args", args({{"field", "team"}, {"value", team.id}})}, {"aria-pressed", on ? "true" : "false"}},
                team.name.empty() ? team.id : team.name);
    }
  }
  if (!inviteError_.empty()) h.element("p", {{"class", "members-error"}, {"role", "alert"}}, inviteError_);
  h.open("div", {{"class", "match-modal-row"}})
      .element("button", {{"class", "btn btn-primary"}, {"id", "invite-send"}, {"data-action", "member-invite-send"},
                          Attr::when("disabled", sending_)},
               sending_ ? core_._tkT("m.sending", "Envoi en cours…") : core_._tkT("m.send", "Envoyer"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "member-invite-close"}}, core_._tkT("common.cancel", "Annuler"))
      .close("div")
      .close("div");
}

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
  const bool team = core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam")).value_or("0") == "1";
  h.element("button", {{"class", team ? "btn btn-primary" : "btn btn-ghost"}, {"id", "visibility-team-stats"},
                       {"data-action", "visibility-team-stats"}, {"aria-pressed", team ? "true" : "false"}},
            core_._tkT("m.teamStats", "Stats de l'équipe"));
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
