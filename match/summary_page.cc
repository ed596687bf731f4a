/*
 * Shows what became of the last closed match, as held by LiveMatch::lastClose: how far its saving
 * went, the score, highlight cards, the box score and the follow-up actions. The constructor
 * replaces LiveMatch's lastCloseChanged callback with one that invalidates "rg-shell", so the
 * shell redraws whenever the close state moves. It also registers the actions that open the
 * analysis and export the CSV. Without a closed match, render shows only an empty message and a
 * history link.
 */
#include "match/summary_page.h"

#include <algorithm>
#include <vector>

#include "base/html.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/file_save.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "match/end_summary.h"
#include "match/live_match.h"
#include "stats/box_score_view.h"
#include "stats/display.h"
#include "stats/highlights.h"
#include "stats/match_csv.h"
#include "stats/match_facts.h"

namespace troka {

namespace {

// The players who took part, in the roster's order.
std::vector<stats::BoxRow> summaryRows(const Json& record) {
  std::vector<stats::BoxRow> rows;
  // A missing stats key gives an empty array, and a present but non-array value returns no rows.
  const Json players = record.value("stats", Json::array());
  if (!players.is_array()) return rows;
  for (const Json& p : players) {
    if (!p.is_object()) continue;
    stats::BoxRow row;
    const Json id = p.value("id", Json());
    // A non-numeric id becomes 0, a non-string name becomes empty, and unreadable counters fall
    // back to all-zero counters.
    row.id = id.is_number() ? id.get<int>() : 0;
    const Json name = p.value("name", Json());
    row.name = name.is_string() ? name.get<std::string>() : "";
    row.stats = stats::readCounters(p.value("stats", Json())).value_or(stats::Counters{});
    row.onCourt = p.value("status", Json()) == "court";
    const stats::Counters& c = row.stats;
    // A player is kept only if at least one listed counter is positive or the status is "court";
    // for example, a bench player with no minutes and no attempts is left out.
    if (c.pts > 0 || c.ast > 0 || c.oreb > 0 || c.dreb > 0 || c.pa2 > 0 || c.pa3 > 0 || c.fta > 0 ||
        c.timePlayed > 0 || row.onCourt)
      rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

SummaryPage::SummaryPage(Core& core, LiveMatch& live) : core_(core), live_(live) {
  live_.lastCloseChanged = [this] { core_.invalidate("rg-shell"); };
  // The match just saved on its box score, or the history when it is not on this device.
  core_.onAction("match-summary-analysis", [this](const PageEvent&) {
    const auto& last = live_.lastClose();
    // The id may be stored as a string or a number; a number is dumped to its digits, and no close
    // gives empty text.
    const Json id = last ? last->record.value("id", Json()) : Json();
    const std::string text = id.is_string() ? id.get<std::string>() : id.is_number() ? id.dump() : "";
    // The history view is the fallback both when openMatch is unset and when it reports the match
    // was not found.
    core_.nav().switchView(openMatch && openMatch(text) ? "match-details-view" : "history-view");
  });
  core_.onAction("match-summary-csv", [this](const PageEvent&) {
    if (trokaIsStaff(core_)) exportCsv();
  });
}

void SummaryPage::exportCsv() {
  const auto& last = live_.lastClose();
  // Without a closed match nothing is saved; the staff check sits in the action handler.
  if (!last) return;
  saveFile(core_, stats::matchCsvFileName(core_.CLUB_CONFIG.shortName, last->record), "text/csv;charset=utf-8",
           stats::matchCsv(last->record));
}

void SummaryPage::renderProgress(Html& h) const {
  // Dereferenced without a check, so it must only be called after render has confirmed a close
  // exists.
  const LiveMatch::LastClose& last = *live_.lastClose();
  // Built and kept here at once; the server's answer may come later (or with the network).
  const std::string& cloud = last.cloud;
  // The cloud values handled are "sent", "none", "pending", "waiting" and "failed". Saving counts
  // as done when the server has the record, or when no upload applies and the local save
  // succeeded.
  const bool done = cloud == "sent" || (cloud == "none" && last.savedHere);
  // The bar reads 100 when done, 90 for "waiting" or "failed", and 45 otherwise, which covers
  // "pending" and "none" without a local save.
  const int percent = done ? 100 : cloud == "waiting" || cloud == "failed" ? 90 : 45;
  std::string status;
  // Every state that is neither done nor "pending" gets the waiting message, "failed" included.
  if (done)
    status = core_._tkT("live.saveDone", "Match enregistré");
  else if (cloud == "pending")
    status = core_._tkT("live.saveCloud", "Envoi au serveur");
  else
    status = core_._tkT("live.saveWaiting", "Enregistré sur cet appareil ; il partira au serveur dès que la "
                                            "connexion reviendra.");
  h.open("div", {{"class", "match-setup-card close-progress"}, {"id", "close-progress"}, {"role", "status"}})
      .element("h3", {}, core_._tkT("live.saveTitle", "Enregistrement du match"))
      .open("div", {{"class", "close-progress-bar"}, {"role", "progressbar"}, {"aria-valuemin", "0"},
                    {"aria-valuemax", "100"}, {"aria-valuenow", std::to_string(percent)}})
      .element("span", {{"style", "width: " + std::to_string(percent) + "%"}}, "")
      .close("div")
      .element("p", {{"class", "close-progress-text"}}, status);
  const auto step = [&](const std::string& text, const char* state) {
    h.element("li", {{"class", std::string("close-step is-") + state}}, text);
  };
  h.open("ul", {{"class", "close-steps"}});
  // The first two steps are always shown as done.
  step(core_._tkT("live.saveConsolidate", "Consolidation des compositions"), "done");
  step(core_._tkT("live.saveBuild", "Construction de la feuille"), "done");
  // The server step is omitted when no upload applies; "pending" and "waiting" both show it as
  // waiting.
  if (cloud != "none")
    step(core_._tkT("live.saveCloud", "Envoi au serveur"),
         cloud == "sent" ? "done" : cloud == "failed" ? "failed" : "waiting");
  step(core_._tkT("live.saveLocal", "Sauvegarde sur l'appareil"), last.savedHere ? "done" : "failed");
  h.close("ul").close("div");
}

void SummaryPage::renderHighlights(Html& h, const std::vector<stats::BoxRow>& rows) const {
  // Each card's row index refers to the order of rows as passed in, which is why render calls this
  // before sorting.
  const std::vector<stats::Highlight> cards = stats::summaryHighlights(rows);
  if (cards.empty()) return;
  h.open("div", {{"class", "summary-highlights"}});
  for (const stats::Highlight& card : cards) {
    std::string title, value;
    // Kinds other than the five named ones fall through to the plus-minus card.
    if (card.kind == "pts")
      title = core_._tkT("x.3542dc9a", "Top scorer"), value = stats::formatNumber(card.value) + " pts";
    else if (card.kind == "reb")
      title = core_._tkT("x.2c7aa19d", "Top rebondeur"), value = stats::formatNumber(card.value) + " reb";
    else if (card.kind == "ast")
      title = core_._tkT("x.95374314", "Top passeur"), value = stats::formatNumber(card.value) + " pd";
    else if (card.kind == "stl")
      title = core_._tkT("sum.topSteals", "Top interception"), value = stats::formatNumber(card.value) + " int";
    else if (card.kind == "eval")
      title = core_._tkT("sum.topEval", "Top évaluation"), value = stats::formatOneDecimal(card.value);
    else
      title = core_._tkT("x.e4755c93", "Meilleur +/-"), value = stats::formatPM(card.value);
    const stats::BoxRow& row = rows[card.row];
    stats::BoxRow named = row;
    // The copy clears onCourt so the label is built as for a player off the court.
    named.onCourt = false;
    std::string who = stats::boxRowLabel(named);
    if (card.tied) who += " " + core_._tkT("x.f6512ee3", "(ex æquo)");
    h.open("div", {{"class", "summary-highlight"}, {"data-kind", card.kind}})
        .element("span", {{"class", "summary-highlight-title"}}, title)
        .element("strong", {}, value)
        .element("span", {{"class", "summary-highlight-who"}}, who)
        .close("div");
  }
  h.close("div");
}

void SummaryPage::render(Html& h) const {
  h.open("section", {{"id", "summary-view-content"}, {"class", "match-summary"}});
  const auto& last = live_.lastClose();
  // Without a closed match, only the empty message and a link to the history are shown.
  if (!last) {
    h.element("p", {{"class", "drafts-empty"}}, core_._tkT("sum.none", "Aucun match clôturé pour l'instant."));
    h.element("button", {{"class", "btn btn-primary"}, {"data-action", "nav-go"},
                         {"data-args", Json({{"target", "history-view"}}).dump()}},
              core_._tkT("nav.history", "Historique"));
    h.close("section");
    return;
  }
  renderProgress(h);
  const Json& record = last->record;
  const match::MatchResult result = match::matchResult(record);
  // A draw shows "Nul"; otherwise the badge carries the margin text and the tone shows win or
  // loss.
  const std::string badge = result.draw() ? core_._tkT("sum.draw", "Nul") : result.marginText();
  const char* tone = result.draw() ? "is-draw" : result.win() ? "is-win" : "is-loss";
  h.open("div", {{"class", "match-setup-card summary-score"}})
      .element("p", {{"class", "summary-context"}},
               match::summaryContextLine(record, core_._tkT("ui.match", "Match")))
      .open("div", {{"class", "summary-scoreline"}})
      .element("strong", {{"class", "summary-us"}}, std::to_string(result.us))
      .element("span", {{"class", std::string("summary-badge ") + tone}}, badge)
      .element("strong", {{"class", "summary-opp"}}, std::to_string(result.opp))
      .close("div")
      .element("p", {{"class", "summary-opponent"}}, record.value("opponent", std::string()))
      .close("div");
  std::vector<stats::BoxRow> rows = summaryRows(record);
  renderHighlights(h, rows);
  // Points descending; the stable sort keeps roster order among equal scorers.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const stats::BoxRow& a, const stats::BoxRow& b) { return a.stats.pts > b.stats.pts; });
  stats::TeamBucket team = stats::readMatch(record).teamUs;
  stats::renderBoxScore(h, core_,
                        stats::boxScoreTable(rows, "us", {}, team,
                                             core_._tkT("x.5c6505ae", "TOTAL"),
                                             core_._tkT("team.teamRow", "ÉQUIPE")));
  h.open("div", {{"class", "match-modal-row summary-actions"}})
      .element("button", {{"class", "btn btn-primary"}, {"id", "summary-analysis"}, {"data-action", "match-summary-analysis"}},
               core_._tkT("match.seeAnalysis", "Voir l'analyse"));
  // Only staff see the CSV button, and its handler checks again.
  if (trokaIsStaff(core_))
    h.element("button", {{"class", "btn btn-ghost"}, {"id", "summary-csv"}, {"data-action", "match-summary-csv"}},
              "CSV");
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "nav-go"},
                       {"data-args", Json({{"target", "home-view"}}).dump()}},
            core_._tkT("match.backHome", "Retour à l'accueil"))
      .close("div");
  h.close("section");
}

}  // namespace troka
