/*
 * Renders the identity link page. With no cached archives it shows only a note. Otherwise it shows
 * a summary, the clashes to arbitrate, each roster player with one checkbox per archived season,
 * the orphans, and a commit button for administrators. The checkbox state follows the same rules
 * as checkedLinks: a box is locked when engraved, clashed or uid-less, and is otherwise ticked
 * unless its uid|season id is in unchecked_. Each box carries its uid and season as JSON in
 * data-args, which the identity-link-toggle action reads back.
 */
#include "base/html.h"
#include "core/core.h"
#include "core/nav/guards.h"
#include "roster/identity_link_page.h"
#include "roster/roster_records.h"
#include "roster/identity/identity.h"

namespace troka {
namespace {

// The separator goes only between parts. For example, {"7", "12"} with ", #" gives "7, #12", which
// the caller's leading "#" turns into "#7, #12".
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

// Gives "#<id> <name>", for example "#7 Leo Martin".
std::string entryLabel(const Json& entry) {
  return "#" + roster::textOf(entry, "id") + " " + roster::textOf(entry, "name");
}

}  // namespace

void IdentityLinkPage::renderIdentityLinkPage(Html& h) const {
  h.open("div", {{"id", "identity-links"}, {"class", "identity-links"}});
  // Links are computed only from cachedArchives, so the archives must already have been loaded
  // elsewhere.
  if (core_.cachedArchives.empty()) {
    h.element("p", {{"class", "settings-note"}},
              core_._tkT("x.dc103a4d", "Aucune archive chargée. Ouvre une fois l'écran Archives, puis reviens ici."));
    h.close("div");
    return;
  }
  // Computed once per render, from the cached archives and the current base roster.
  const roster::IdentityLinks links = buildIdentityLinks();

  h.open("section", {{"class", "identity-card"}})
      .element("h3", {}, core_._tkT("x.a11d4035", "État du rattachement"))
      .element("p", {{"id", "identity-links-summary"}},
               core_._tkT("x.904d921c", "{r} joueur(s) sur {n} retrouve(nt) au moins une saison passée.",
                          {{"r", links.linkedPlayers}, {"n", links.players.size()}}))
      .element("p", {{"class", "settings-note"}},
               core_._tkT("x.0a510835", "Tant qu'ils ne sont pas gravés, les rattachements sont recalculés à "
                          "partir du prénom. Une fois gravés, ils deviennent définitifs, "
                          "indépendants du prénom et du numéro de maillot."))
      .close("section");

  if (!links.clashes.empty()) {
    h.open("section", {{"id", "identity-clashes"}, {"class", "identity-card identity-clashes"}})
        .element("h3", {}, core_._tkT("x.a3c9d2f2", "Arbitrage nécessaire"))
        .open("ul", {});
    // Each clash lists the season name, the entry, and all the claiming players' names separated
    // by " / ".
    for (const roster::ArchivedClaim& clash : links.clashes) {
      h.element("li", {}, clash.seasonName + " · " + entryLabel(clash.entry) + " → " +
                              joined(clash.owners, " / "));
    }
    h.close("ul").close("section");
  }

  h.open("section", {{"id", "identity-roster"}, {"class", "identity-card"}})
      .element("h3", {}, core_._tkT("x.760ad19d", "Effectif actuel"));
  for (const roster::PlayerLinks& player : links.players) {
    const std::string uid = identity::uidOf(player.player);
    h.open("div", {{"class", "identity-player"}})
        .element("strong", {}, entryLabel(player.player));
    if (player.links.empty()) {
      h.element("p", {{"class", "settings-note"}},
                core_._tkT("x.e90f0cb9", "Aucune saison passée trouvée (joueur arrivé cette saison, ou prénom "
                           "saisi différemment à l'époque)."));
    }
    for (const roster::SeasonLink& link : player.links) {
      std::string label = link.seasonName + " — " +
                          core_._tkT("x.9285fead", "porté") + " #" + joined(link.numbers, ", #");
      if (link.engraved) label += " · " + core_._tkT("x.6015ec11", "déjà gravé");
      else if (link.clashed) label += " · " + core_._tkT("x.43d59cfb", "en conflit, exclu");
      // An engraved box is shown ticked and disabled, while a clashed or uid-less box is shown
      // unticked and disabled.
      const bool locked = link.engraved || link.clashed || uid.empty();
      const bool on = !locked && !unchecked_.count(linkId(uid, link.season));
      h.open("label", {{"class", "identity-link"}})
          .empty("input", {{"type", "checkbox"}, {"data-action", "identity-link-toggle"},
                           {"data-args", Json({{"uid", uid}, {"season", link.season}}).dump()},
                           Attr::when("checked", on || link.engraved), Attr::when("disabled", locked)})
          .element("span", {}, label)
          .close("label");
    }
    h.close("div");
  }
  h.close("section");

  if (!links.orphans.empty()) {
    h.open("section", {{"id", "identity-orphans"}, {"class", "identity-card"}})
        .element("h3", {}, core_._tkT("x.bf985d95", "Joueurs des saisons passées absents de l'effectif"))
        .element("p", {{"class", "settings-note"}},
                 core_._tkT("x.fd34ba7f", "Leurs statistiques restent dans les archives et continuent d'alimenter "
                            "le panthéon."))
        .open("ul", {});
    for (const roster::ArchivedClaim& orphan : links.orphans)
      h.element("li", {}, orphan.seasonName + " · " + entryLabel(orphan.entry));
    h.close("ul").close("section");
  }

  // busy_ is cleared only by the last season's callback, so the button stays disabled and
  // relabelled until every season has answered.
  if (trokaIsAdmin(core_)) {
    h.element("button", {{"id", "identity-links-commit"}, {"type", "button"}, {"class", "btn btn-primary"},
                         {"data-action", "identity-link-commit"}, Attr::when("disabled", busy_)},
              busy_ ? core_._tkT("x.4f4ebc88", "Gravure en cours…")
                    : core_._tkT("x.317350ba", "Graver les rattachements"));
  } else {
    h.element("p", {{"class", "settings-note"}},
              core_._tkT("x.1288bd8d", "Seul un administrateur du club peut graver ces rattachements."));
  }
  h.close("div");
}

}  // namespace troka
