// The console's "analyse" tab: the running match read as a finished one — its collective figures,
// the two sides side by side, shots and zones, both box scores, lineups, passing pairs and on/off.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/html.h"
#include "core/core.h"
#include "match/console_page.h"
#include "match/court_view.h"
#include "match/defence.h"
#include "match/live_match.h"
#include "match/match_record.h"
#include "stats/box_score.h"
#include "stats/box_score_view.h"
#include "stats/display.h"
#include "stats/match_analysis.h"

namespace troka {
namespace {

using match::MatchState;

// Truncates both counts to integers, e.g. 3.0 and 7.0 give "3/7".
std::string made(double m, double a) {
  return std::to_string(static_cast<long>(m)) + "/" + std::to_string(static_cast<long>(a));
}

// A dash when there is no attempt, otherwise a rounded whole percentage: 3 of 8 gives "38%".
std::string percent(double m, double a) {
  if (a <= 0) return "—";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", 100.0 * m / a);
  return buf;
}

std::string figure(const std::optional<double>& v, const char* suffix = "") {
  if (!v || !std::isfinite(*v)) return "—";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f%s", *v, suffix);
  return buf;
}

std::string number(int id) { return "#" + std::to_string(id); }

// Opens a section without closing it, so each caller closes it. The "la-" id prefix matches the
// hrefs of the navigation chips.
void section(Html& h, const std::string& id, const std::string& title) {
  h.open("section", {{"class", "la-section"}, {"id", "la-" + id}, {"aria-label", title}});
  h.element("h3", {{"class", "la-title"}}, title);
}

// A table of two sides: one row per figure.
class Compare {
 public:
  Compare(Html& h, const std::string& us, const std::string& them) : h_(h) {
    h_.open("table", {{"class", "live-table live-compare"}});
    h_.open("thead").open("tr").element("th", {}, "")
        .element("th", {{"scope", "col"}}, us).element("th", {{"scope", "col"}}, them)
        .close("tr").close("thead").open("tbody");
  }
  ~Compare() { h_.close("tbody").close("table"); }
  void row(const std::string& label, const std::string& a, const std::string& b) {
    h_.open("tr").element("th", {{"scope", "row"}}, label).element("td", {}, a).element("td", {}, b).close("tr");
  }

 private:
  // Held by reference, so the Html must outlive the table.
  Html& h_;
};

// Our lead over the match, as a line around zero.
void marginChart(Html& h, const std::vector<int>& margin, const std::string& title) {
  // Scales the lead to a 300×90 box. top is the largest absolute lead, never below 1, so the
  // division is defined. The line starts at mid-height, and lead i goes to x = 300·(i+1)/n, y = 45
  // − 41·lead/top. For leads {2, −4}, top is 4 and the points are (150, 24.5) and (300, 86).
  constexpr double kW = 300, kH = 90;
  int top = 1;
  for (int m : margin) top = std::max(top, std::abs(m));
  std::string points = "0," + std::to_string(kH / 2);
  for (std::size_t i = 0; i < margin.size(); ++i) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " %.1f,%.1f", kW * static_cast<double>(i + 1) / margin.size(),
                  kH / 2 - (kH / 2 - 4) * margin[i] / top);
    points += buf;
  }
  h.open("svg", {{"class", "la-margin"}, {"viewBox", "0 0 300 90"}, {"role", "img"}, {"aria-label", title}});
  // The axis at y = 45 marks a level score.
  h.open("line", {{"class", "la-axis"}, {"x1", "0"}, {"y1", "45"}, {"x2", "300"}, {"y2", "45"}}).close("line");
  h.open("polyline", {{"class", "la-line"}, {"points", points}}).close("polyline");
  h.close("svg");
}

}  // namespace

// Builds the analysis from a copy of the live state, so closing the open stint through finishPlay
// does not touch the match in progress. The copy is turned into the record a finished match would
// store, and analyseMatch reads it. The eight sections below follow the order of the navigation.
void ConsolePage::renderAnalysis(Html& h, const MatchState& s) const {
  // The running match as the record it would leave: time played closed on the open stint.
  MatchState played = s;
  match::finishPlay(played);
  match::RecordIdentity identity;
  identity.opponent = s.opponentName;
  const Json record = match::buildMatchRecord(played, identity);
  const stats::MatchAnalysis a = stats::analyseMatch(record);
  const std::string us = sideName(s, true), them = sideName(s, false);
  // Looks up a translated text, with the French text as default.
  const auto t = [this](const char* key, const char* fr) { return core_._tkT(key, fr); };

  h.open("div", {{"id", "live-analysis"}, {"class", "live-analysis"}});
  h.open("nav", {{"class", "la-sections"}, {"aria-label", t("match.tabAnalysis", "Analyse")}});
  // Each id serves both as a chip's anchor and, prefixed by section(), as the id of its section;
  // the sections below pick their titles by index.
  const std::pair<const char*, std::string> sections[] = {
      {"collectif", t("la.collective", "Collectif")},  {"sommaire", t("match.summary", "Sommaire")},
      {"tirs", t("la.shotsZones", "Tir et zones")},   {"joueurs", t("la.players", "Joueurs")},
      {"adversaire", t("la.opponent", "Adversaire")}, {"compositions", t("la.lineups", "Compositions")},
      {"connexions", t("la.pairs", "Connexions")},    {"avec-sans", t("la.onOff", "Avec / Sans")}};
  for (const auto& [id, label] : sections)
    h.element("a", {{"class", "la-chip"}, {"href", std::string("#la-") + id}}, label);
  h.close("nav");

  // Collectif.
  section(h, "collectif", sections[0].second);
  {
    h.element("h4", {}, t("la.fourFactors", "Quatre facteurs"));
    Compare c(h, us, them);
    c.row("eFG%", figure(a.us.efg, " %"), figure(a.opp.efg, " %"));
    c.row("TOV%", figure(a.us.tovPct, " %"), figure(a.opp.tovPct, " %"));
    c.row("ORB%", figure(a.us.orbPct, " %"), figure(a.opp.orbPct, " %"));
    c.row(t("la.ftRate", "LF / 100 tirs"), figure(a.us.ftRate), figure(a.opp.ftRate));
    // Opponent possessions are shown only when opponent stats have been entered.
    c.row(t("la.possessions", "Possessions"), figure(a.us.possessions), a.oppTracked ? figure(a.opp.possessions) : "—");
    c.row(t("la.rating", "Points / 100 possessions"), figure(a.us.rating), figure(a.opp.rating));
  }
  h.element("p", {{"class", "la-net"}}, t("la.netRating", "Net rating") + " : " + figure(a.netRating));
  h.element("h4", {}, t("la.byPeriod", "Points par période"));
  // One column per analysed period, then one row per side.
  h.open("table", {{"class", "live-table la-periods"}}).open("thead").open("tr").element("th", {}, "");
  for (const stats::PeriodPoints& p : a.periods) h.element("th", {{"scope", "col"}}, stats::periodLabel(p.period));
  h.close("tr").close("thead").open("tbody");
  for (bool ours : {true, false}) {
    h.open("tr").element("th", {{"scope", "row"}}, ours ? us : them);
    for (const stats::PeriodPoints& p : a.periods) h.element("td", {}, std::to_string(ours ? p.us : p.opp));
    h.close("tr");
  }
  h.close("tbody").close("table");
  h.element("h4", {}, t("la.margin", "Écart au score"));
  if (a.margin.empty()) h.element("p", {{"class", "match-help"}}, t("la.noScore", "Aucun point marqué encore."));
  else marginChart(h, a.margin, t("la.margin", "Écart au score"));
  h.element("h4", {}, t("la.byPhase", "Points par phase"));
  {
    Compare c(h, t("la.points", "Points"), t("la.shots", "Tirs"));
    c.row("Half court", std::to_string(a.halfCourt.points), made(a.halfCourt.made, a.halfCourt.attempts));
    c.row("Fast break", std::to_string(a.fastBreak.points), made(a.fastBreak.made, a.fastBreak.attempts));
  }
  h.element("h4", {}, t("la.top", "Meilleurs marqueurs"));
  if (a.top.empty()) {
    h.element("p", {{"class", "match-help"}}, t("la.noScore", "Aucun point marqué encore."));
  } else {
    h.open("ol", {{"class", "la-top"}});
    for (const stats::Contributor& c : a.top)
      h.element("li", {}, number(c.id) + " " + c.name + " · " + std::to_string(c.points) + " pts");
    h.close("ol");
  }
  h.element("h4", {}, t("la.byDefence", "Points par défense"));
  {
    // Read from the live state's defence segments. Schemes with neither time nor points on either
    // side are left out.
    const match::DefenceSummary d = match::computeDefenseSummary(s);
    Compare c(h, t("la.scoredAgainst", "Marqués contre leur défense"), t("la.conceded", "Encaissés sous notre défense"));
    for (const char* key : match::kDefenceSchemes) {
      const match::DefenceSplit& off = d.off.at(key);
      const match::DefenceSplit& def = d.def.at(key);
      if (!off.sec && !def.sec && !off.pts && !def.pts) continue;
      c.row(match::defenceLabel(s.opts, key), std::to_string(off.pts) + " (" + stats::formatCourtTime(off.sec) + ")",
            std::to_string(def.pts) + " (" + stats::formatCourtTime(def.sec) + ")");
    }
  }
  h.close("section");

  // Sommaire: the two sides side by side.
  section(h, "sommaire", sections[1].second);
  {
    const stats::Counters& u = a.us.totals;
    const stats::Counters& o = a.opp.totals;
    Compare c(h, us, them);
    // Points and fouls come from the live score and foul counters; the other rows come from the
    // analysis totals.
    c.row(t("match.points", "Points"), std::to_string(s.scoreUs), std::to_string(s.scoreOpp));
    c.row("2P", made(u.pm2, u.pa2) + " · " + percent(u.pm2, u.pa2), made(o.pm2, o.pa2) + " · " + percent(o.pm2, o.pa2));
    c.row("3P", made(u.pm3, u.pa3) + " · " + percent(u.pm3, u.pa3), made(o.pm3, o.pa3) + " · " + percent(o.pm3, o.pa3));
    c.row("LF", made(u.ftm, u.fta) + " · " + percent(u.ftm, u.fta), made(o.ftm, o.fta) + " · " + percent(o.ftm, o.fta));
    const auto reb = [](const stats::Counters& x) {
      return std::to_string(static_cast<long>(x.oreb + x.dreb)) + " (" + std::to_string(static_cast<long>(x.oreb)) +
             "/" + std::to_string(static_cast<long>(x.dreb)) + ")";
    };
    c.row(t("match.rebounds", "Rebonds (RO/RD)"), reb(u), reb(o));
    c.row(t("stat.tov", "Balle perdue"), std::to_string(static_cast<long>(u.tov)), std::to_string(static_cast<long>(o.tov)));
    c.row(t("stat.stl", "Interception"), std::to_string(static_cast<long>(u.stl)), std::to_string(static_cast<long>(o.stl)));
    c.row(t("stat.fouls", "Fautes"), std::to_string(s.foulsZOLT), std::to_string(s.foulsOpp));
  }
  if (!a.oppTracked) {
    h.element("p", {{"class", "match-help"}},
              t("match.noOppStats",
                "Aucune stat adverse saisie. Utilise les boutons du scoreboard adverse (+1/+2/+3, RO, RD, INT, CTR, BP, F)."));
  }
  h.close("section");

  // Tir et zones.
  section(h, "tirs", sections[2].second);
  {
    h.element("h4", {}, t("la.shotProfile", "Profil de tir"));
    const stats::Counters& u = a.us.totals;
    const stats::Counters& o = a.opp.totals;
    // The share of a side's points from a shot type, with a trailing space before the label. For
    // example, 5 twos out of 24 points gives 10/24, "42% ".
    const auto share = [](double points, double total) { return percent(points, total) + " " ; };
    Compare c(h, us, them);
    c.row("2P", made(u.pm2, u.pa2) + " · " + share(2 * u.pm2, u.pts) + t("la.ofPoints", "des points"),
          made(o.pm2, o.pa2) + " · " + share(2 * o.pm2, o.pts) + t("la.ofPoints", "des points"));
    c.row("3P", made(u.pm3, u.pa3) + " · " + share(3 * u.pm3, u.pts) + t("la.ofPoints", "des points"),
          made(o.pm3, o.pa3) + " · " + share(3 * o.pm3, o.pts) + t("la.ofPoints", "des points"));
  }
  std::vector<std::string> zoneLabels;
  // Labels in the order of the shot zones. The zone table indexes them by position in counts, so
  // counts must follow that same order and length.
  for (const stats::ShotZone& z : stats::shotZones()) zoneLabels.push_back(core_._tkT(z.labelKey, z.label));
  for (bool ours : {true, false}) {
    const std::vector<stats::LocatedShot>& shots = ours ? a.usShots : a.oppShots;
    const std::string title = ours ? t("la.ourShots", "Nos tirs") : t("la.theirShots", "Tirs adverses");
    h.open("div", {{"class", "la-court-pair"}, {"id", ours ? "la-shots-us" : "la-shots-opp"}});
    h.element("h4", {}, title);
    // Without located shots, the block closes with a message and no chart.
    if (shots.empty()) {
      h.element("p", {{"class", "match-help"}}, t("la.noLocatedShot", "Aucun tir avec position enregistrée."));
      h.close("div");
      continue;
    }
    const std::vector<stats::ZoneCount> counts = stats::zoneCounts(shots);
    match::renderShotChart(h, shots, !ours, title);
    match::renderZoneMap(h, counts, zoneLabels, title + " — " + t("la.zones", "zones"));
    h.open("table", {{"class", "live-table la-zones"}}).open("thead").open("tr")
        .element("th", {{"scope", "col"}}, t("def.zone", "Zone"))
        .element("th", {{"scope", "col"}}, t("la.shots", "Tirs"))
        .element("th", {{"scope", "col"}}, t("la.success", "Réussite"))
        .element("th", {{"scope", "col"}}, t("la.shareOfShots", "% des tirs"))
        .close("tr").close("thead").open("tbody");
    for (std::size_t i = 0; i < counts.size(); ++i) {
      // Zones with no attempt are left out. The last column is the zone's attempts over all
      // located shots of that side.
      if (!counts[i].attempts) continue;
      h.open("tr").element("th", {{"scope", "row"}}, zoneLabels[i])
          .element("td", {}, made(counts[i].made, counts[i].attempts))
          .element("td", {{"class", "zone-" + stats::accuracyBand(counts[i].made, counts[i].attempts)}},
                   percent(counts[i].made, counts[i].attempts))
          .element("td", {}, percent(counts[i].attempts, static_cast<double>(shots.size())))
          .close("tr");
    }
    h.close("tbody").close("table").close("div");
  }
  h.close("section");

  // Joueurs: our box score, as the finished match shows it.
  section(h, "joueurs", sections[3].second);
  {
    std::vector<stats::BoxRow> rows;
    // Our player lines come from the built record. A line is kept only if the player is on court,
    // has played, or has any non-zero figure.
    const Json& lines = record["stats"];
    if (lines.is_array())
      for (const Json& line : lines) {
        stats::BoxRow row = stats::boxRowOf(line);
        const stats::Counters& c = row.stats;
        if (row.onCourt || c.timePlayed > 0 || c.pts || c.pa2 || c.pa3 || c.fta || c.oreb || c.dreb || c.ast ||
            c.stl || c.blk || c.tov || c.pf)
          rows.push_back(std::move(row));
      }
    // Our table adds the team row from the analysis and a TOTAL row.
    stats::renderBoxScore(h, core_, stats::boxScoreTable(rows, "us", {}, a.teamUs, std::string("TOTAL"),
                                                         core_._tkT("team.teamRow", "ÉQUIPE")));
  }
  h.close("section");

  // Adversaire: one line per opponent when entered by player, else their totals.
  section(h, "adversaire", sections[4].second);
  // Without any opponent stat or roster there is nothing to show, only the help text.
  if (!a.oppTracked && s.oppPlayers.empty()) {
    h.element("p", {{"class", "match-help"}},
              t("match.noOppStats",
                "Aucune stat adverse saisie. Utilise les boutons du scoreboard adverse (+1/+2/+3, RO, RD, INT, CTR, BP, F)."));
  } else {
    std::vector<stats::BoxRow> rows;
    for (const match::OppPlayer& p : s.oppPlayers) {
      stats::BoxRow row;
      row.id = p.id;
      row.label = number(p.id);
      row.onCourt = p.onCourt();
      const match::OppStatLine& l = p.stats;
      // The opponent's integer counters are turned into the double fields of a box row.
      row.stats = {.pts = double(l.pts), .pm2 = double(l.pm2), .pa2 = double(l.pa2), .pm3 = double(l.pm3),
                   .pa3 = double(l.pa3), .ftm = double(l.ftm), .fta = double(l.fta), .ast = double(l.ast),
                   .oreb = double(l.oreb), .dreb = double(l.dreb), .tov = double(l.tov), .stl = double(l.stl),
                   .blk = double(l.blk), .pf = double(l.pf), .fd = double(l.fd)};
      rows.push_back(std::move(row));
    }
    // Without opponent players, one row of team totals is shown, and no TOTAL row is added.
    if (rows.empty()) {
      stats::BoxRow row;
      row.label = them;
      row.stats = a.opp.totals;
      rows.push_back(std::move(row));
      stats::renderBoxScore(h, core_, stats::boxScoreTable(rows, "opp", {}, std::nullopt, std::nullopt, ""));
    } else {
      stats::renderBoxScore(h, core_, stats::boxScoreTable(rows, "opp", {}, std::nullopt, std::string("TOTAL"), ""));
    }
  }
  h.close("section");

  // Compositions: each five we played, longest first.
  section(h, "compositions", sections[5].second);
  if (a.lineups.empty()) {
    h.element("p", {{"class", "match-help"}}, t("la.noLineup", "Aucune composition encore."));
  } else {
    h.open("table", {{"class", "live-table la-lineups"}}).open("thead").open("tr")
        .element("th", {{"scope", "col"}}, t("la.five", "Cinq"))
        .element("th", {{"scope", "col"}}, t("la.time", "Temps"))
        .element("th", {{"scope", "col"}}, "+/-")
        .close("tr").close("thead").open("tbody");
    for (const stats::LineupRow& l : a.lineups) {
      std::string five;
      // The five's numbers joined by spaces, e.g. "#4 #5 #7 #9 #10".
      for (int id : l.players) five += (five.empty() ? "" : " ") + number(id);
      h.open("tr").element("th", {{"scope", "row"}}, five).element("td", {}, stats::formatCourtTime(l.seconds))
          .element("td", {}, stats::formatPM(l.pm)).close("tr");
    }
    h.close("tbody").close("table");
  }
  h.close("section");

  // Connexions: who passed to whom for a basket.
  section(h, "connexions", sections[6].second);
  if (a.pairs.empty()) {
    h.element("p", {{"class", "match-help"}}, t("la.noPair", "Aucune passe décisive encore."));
  } else {
    h.open("table", {{"class", "live-table la-pairs"}}).open("thead").open("tr")
        .element("th", {{"scope", "col"}}, t("la.passer", "Passeur"))
        .element("th", {{"scope", "col"}}, t("la.scorer", "Marqueur"))
        .element("th", {{"scope", "col"}}, t("la.baskets", "Paniers"))
        .close("tr").close("thead").open("tbody");
    for (const stats::PairRow& p : a.pairs)
      h.open("tr").element("td", {}, playerLabel(s, p.passer)).element("td", {}, playerLabel(s, p.scorer))
          .element("td", {}, std::to_string(p.baskets)).close("tr");
    h.close("tbody").close("table");
  }
  h.close("section");

  // Avec / Sans: the score while each player was on court, and while he sat.
  section(h, "avec-sans", sections[7].second);
  if (a.onOff.empty()) {
    h.element("p", {{"class", "match-help"}}, t("la.noLineup", "Aucune composition encore."));
  } else {
    h.open("table", {{"class", "live-table la-onoff"}}).open("thead").open("tr").element("th", {}, "")
        .element("th", {{"scope", "col"}}, t("la.onCourt", "Sur le terrain"))
        .element("th", {{"scope", "col"}}, t("la.offCourt", "Sur le banc"))
        .element("th", {{"scope", "col"}}, t("la.difference", "Différence"))
        .close("tr").close("thead").open("tbody");
    for (const stats::OnOffRow& o : a.onOff)
      h.open("tr", {{"data-player", std::to_string(o.id)}}).element("th", {{"scope", "row"}}, playerLabel(s, o.id))
          .element("td", {}, stats::formatPM(o.onPm) + " (" + stats::formatCourtTime(o.onSeconds) + ")")
          .element("td", {}, stats::formatPM(o.offPm) + " (" + stats::formatCourtTime(o.offSeconds) + ")")
          .element("td", {}, stats::formatPM(o.onPm - o.offPm))
          .close("tr");
    h.close("tbody").close("table");
  }
  h.close("section");
  // Closes the container opened at the top of the tab.
  h.close("div");
}

}  // namespace troka
