/*
 * Builds the trombinoscope view's HTML from TrombinoModule's state: the season/match tab bar, then
 * one tab. The season tab shows the upload control, the file line, the upload status, the link
 * button with its report, and the players held in doc_. The match tab lists matches in a select
 * and, once a key is chosen, shows the squad's source and counts followed by the printable sheet.
 * The sheet's article id is the selector that printMatchTrombino asks the page to print. Missing
 * values appear as a marked dash, unlike the PDF's plain "-".
 */
#include <chrono>
#include <cstdio>

#include "base/html.h"
#include "core/club/season.h"
#include "core/core.h"
#include "roster/roster_records.h"
#include "roster/trombino_module.h"

namespace troka {
namespace {

// A sheet value, or the red dash of a value the record lacks.
void value(Html& h, const std::string& text) {
  // An empty value becomes a dash in a "trombino-missing" span, so gaps on the sheet stand out.
  if (text.empty()) h.element("span", {{"class", "trombino-missing"}}, "—");
  else h.text(text);
}

void labelled(Html& h, const std::string& label, const std::string& text) {
  h.open("div", {{"class", "trombino-line"}})
      .element("span", {{"class", "trombino-label"}}, label + " ");
  value(h, text);
  h.close("div");
}

// Formats the calendar date of a millisecond time as day/month/year, for example 15 September 2025
// gives "15/09/2025".
std::string frenchDate(std::int64_t millis) {
  const auto day = calendarDate(millis);
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(day.day()),
                static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
  return text;
}

}  // namespace

// Upcoming matches read "À venir · opponent · date"; past ones read "date · vs opponent".
std::string TrombinoModule::matchLabel(const roster::TrombinoMatch& match) const {
  if (match.upcoming) {
    return core_._tkT("x.5ae4e587", "À venir") + " · " + match.opponent + " · " + match.date;
  }
  return match.date + " · vs " + match.opponent;
}

void TrombinoModule::render(Html& h) const {
  h.open("section", {{"id", "trombino"}, {"class", "trombino"}});
  h.open("div", {{"class", "settings-segmented trombino-tabs"}, {"role", "tablist"}});
  // Each button carries its tab id in data-args; the "trombino-tab" action passes that id to
  // switchTrombinoTab.
  for (const auto& [id, key, label] : {std::tuple{"season", "nav.season", "Saison"},
                                       std::tuple{"match", "nav.match", "Match"}}) {
    const bool on = tab_ == id;
    h.element("button", {{"id", std::string("trombino-tab-") + id}, {"class", on ? "segment active" : "segment"},
                         {"role", "tab"}, {"aria-selected", on ? "true" : "false"},
                         {"data-action", "trombino-tab"}, {"data-args", Json({{"tab", id}}).dump()}},
              core_._tkT(key, label));
  }
  h.close("div");
  // Any tab_ other than "match" renders the season tab.
  if (tab_ == "match") renderMatchTab(h);
  else renderSeasonTab(h);
  h.close("section");
}

void TrombinoModule::renderSeasonTab(Html& h) const {
  h.open("div", {{"id", "trombino-season"}, {"class", "trombino-season"}});
  // The file input is disabled while an upload chain runs. data-max-bytes is 20 × 1024 × 1024
  // bytes; the upload handler rejects a file flagged as too large.
  h.open("label", {{"class", "btn btn-primary trombino-upload"}})
      .text(core_._tkT("x.d9f2aa9e", "Importer le PDF de la fédération"))
      .empty("input", {{"id", "trombino-file"}, {"type", "file"}, {"accept", "application/pdf,.pdf"},
                       {"data-action", "trombino-upload"}, {"data-max-bytes", "20971520"},
                       {"hidden", "hidden"}, Attr::when("disabled", uploading_)})
      .close("label");
  if (!fileLine_.empty()) h.element("p", {{"id", "trombino-file-line"}, {"class", "trombino-file"}}, fileLine_);
  if (!uploadStatus_.empty()) {
    h.element("p", {{"id", "trombino-upload-status"}, {"class", "trombino-status " + uploadKind_},
                    {"role", "status"}},
              uploadStatus_);
  }
  h.element("button", {{"id", "trombino-link"}, {"type", "button"}, {"class", "btn btn-ghost"},
                       {"data-action", "trombino-link"}},
            core_._tkT("x.be5c3bf4", "Lier au roster"));
  if (!linkReport_.empty()) {
    h.element("p", {{"id", "trombino-link-report"}, {"class", "trombino-status"}, {"role", "status"}},
              linkReport_);
  }

  // The list shows doc_, the trombinoscope document, not the roster, so it reflects the last parse
  // whether or not it has been linked.
  const Json players = doc_.value("players", Json::array());
  h.open("ul", {{"id", "trombino-players"}, {"class", "trombino-players"}});
  if (!players.is_array() || players.empty()) {
    h.element("li", {{"class", "trombino-empty"}},
              core_._tkT("x.ec6020ed", "Aucun PDF encore parsé pour cette saison."));
  } else {
    for (const Json& p : players) {
      // Entries that are not objects are skipped without a placeholder.
      if (!p.is_object()) continue;
      h.open("li", {{"class", "trombino-player"}})
          .element("strong", {}, roster::textOf(p, "name"))
          .element("span", {}, core_._tkT("x.db03494c", "Né(e) :") + " " + roster::textOf(p, "birthdate"))
          .element("span", {}, roster::textOf(p, "license"))
          .close("li");
    }
  }
  h.close("ul").close("div");
}

void TrombinoModule::renderMatchTab(Html& h) const {
  h.open("div", {{"id", "trombino-match"}, {"class", "trombino-match"}});
  // The option's value becomes the "trombino-match" action's value argument, which
  // renderMatchTrombino stores as matchKey_. The empty first option clears the selection.
  h.open("select", {{"id", "trombino-match-select"}, {"class", "troka-input"}, {"data-action", "trombino-match"}})
      .element("option", {{"value", ""}, Attr::when("selected", matchKey_.empty())},
               core_._tkT("x.dd4b184e", "Choisir un match"));
  for (const roster::TrombinoMatch& m : roster::trombinoMatches(core_.upcomingMatches, history())) {
    h.element("option", {{"value", m.key}, Attr::when("selected", m.key == matchKey_)}, matchLabel(m));
  }
  h.close("select");
  h.open("div", {{"class", "trombino-actions"}})
      .element("button", {{"id", "trombino-print"}, {"type", "button"}, {"class", "btn btn-ghost"},
                          {"data-action", "trombino-print"}},
               core_._tkT("x.5382c09d", "Imprimer"))
      .element("button", {{"id", "trombino-pdf"}, {"type", "button"}, {"class", "btn btn-ghost"},
                          {"data-action", "trombino-pdf"}, Attr::when("disabled", pdfBusy_)},
               core_._tkT("x.d613d88c", "PDF"))
      .close("div");

  // The squad is recomputed on every render, so it follows new announcements, history and roster
  // changes.
  if (!matchKey_.empty()) {
    const roster::MatchSquad squad = currentSquad();
    if (!squad.found) {
      h.element("p", {{"id", "trombino-match-subtitle"}, {"class", "trombino-status error"}},
                core_._tkT("x.94d11fac", "Match introuvable."));
    } else if (squad.players.empty()) {
      h.element("p", {{"id", "trombino-match-subtitle"}, {"class", "trombino-status"}},
                core_._tkT("x.8a6cbd6e", "Aucun joueur convoqué détecté pour ce match."));
    } else {
      std::string subtitle = core_._tkT("m.playersSource", "{n} joueur(s) · source : {src}",
          {{"n", squad.players.size()},
           {"src", squad.fromConvocation ? core_._tkT("x.ec427af0", "convocation")
                                         : core_._tkT("x.41a185cc", "feuille de match")}});
      // The incomplete-records count is added only when it is positive.
      if (squad.incomplete > 0) {
        subtitle += core_._tkT("x.bc789164", " · {n} fiche à compléter (nom / licence)",
                               {{"n", squad.incomplete}});
      }
      h.element("p", {{"id", "trombino-match-subtitle"}, {"class", "trombino-status"}}, subtitle);
      renderSheet(h, squad);
    }
  }
  h.close("div");
}

void TrombinoModule::renderSheet(Html& h, const roster::MatchSquad& squad) const {
  const ClubConfig& club = core_.CLUB_CONFIG;
  // "Seniors" is kept unless a team with the active team id and a non-empty name is found; if
  // several match, the last one wins.
  std::string team = "Seniors";
  for (const TeamInfo& t : core_.TROKA_TEAMS)
    if (t.id == trokaGetActiveTeamId(club) && !t.name.empty()) team = t.name;

  h.open("div", {{"class", "trombino-sheet-frame"}});
  h.open("article", {{"id", "trombino-sheet"}, {"class", "trombino-sheet"}});
  h.open("header", {{"class", "trombino-sheet-head"}})
      .empty("img", {{"class", "trombino-logo"}, {"src", club.logo}, {"alt", ""}})
      .open("div", {{"class", "trombino-sheet-titles"}});
  labelled(h, core_._tkT("x.e9a9ce7b", "Nom de l'équipe :"), team);
  labelled(h, core_._tkT("x.ffea1973", "Numéro :"), "1");
  h.open("div", {{"class", "trombino-line"}})
      .element("span", {{"class", "trombino-label"}}, core_._tkT("x.98acf075", "Nom du Club :") + " ");
  value(h, "");  // the federation's club code is not known to the application
  h.text(" - " + club.name).close("div");
  labelled(h, core_._tkT("x.27e1e00a", "Saison :"), core_.CURRENT_SEASON);
  h.close("div")
      .element("p", {{"class", "trombino-notice"}},
               core_._tkT("x.c1eacd0f", "Document indicatif, sans valeur officielle — édité le {date}.",
                          {{"date", frenchDate(core_.scheduler().now())}}))
      .close("header");

  // Each player becomes one row: a photo or a silhouette, then a general box with name, licence,
  // club, birth date, gender and nationality, and a sport box with licence type, category and
  // insurance.
  for (const Json& player : squad.players) {
    const roster::SheetRow row = roster::sheetRow(player);
    h.open("div", {{"class", "trombino-row"}});
    // A row with no photo gets the silhouette block instead of an img with an empty source.
    if (row.photo.empty()) h.element("div", {{"class", "trombino-photo trombino-silhouette"}}, "");
    else h.empty("img", {{"class", "trombino-photo"}, {"src", row.photo}, {"alt", ""}});
    h.open("div", {{"class", "trombino-box"}})
        .element("h4", {}, core_._tkT("x.2e49e62e", "Généralités"))
        .open("div", {{"class", "trombino-line trombino-name"}});
    value(h, row.name);
    h.text(" - ");
    value(h, row.lastName);
    h.text(" - ");
    value(h, row.number);
    h.close("div").open("div", {{"class", "trombino-line"}})
        .element("span", {{"class", "trombino-label"}}, core_._tkT("x.87fcaf14", "Licence :") + " ");
    value(h, row.licence);
    h.text(" · ");
    value(h, row.licenceDate);
    h.close("div");
    labelled(h, core_._tkT("x.40140198", "Club"), club.name);
    labelled(h, core_._tkT("x.db03494c", "Né(e) :"), row.birthdate);
    h.open("div", {{"class", "trombino-line"}});
    value(h, row.gender);
    h.text(" · ");
    value(h, row.nationality);
    h.close("div").close("div");
    h.open("div", {{"class", "trombino-box"}})
        .element("h4", {}, core_._tkT("x.ff8a7b8a", "Sportif"))
        .open("div", {{"class", "trombino-line"}})
        .text(core_._tkT("x.fef8e889", "Licence") + " ");
    value(h, row.licenceType);
    h.text(" - ");
    value(h, row.category);
    h.close("div");
    labelled(h, core_._tkT("x.5f061fe2", "Assurance :"), row.assurance);
    h.close("div").close("div");
  }
  h.close("article").close("div");
}

}  // namespace troka
