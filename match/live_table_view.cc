// The console's "stats" tab: the live statistics table.

#include <cstdio>

#include "base/html.h"
#include "core/core.h"
#include "match/console_page.h"
#include "match/live_match.h"

namespace troka {
namespace {

using match::MatchState;
using match::StatLine;

// Seconds as m:ss; 125 gives "2:05".
std::string clock(int seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
  return buf;
}

std::string made(int m, int a) { return std::to_string(m) + "/" + std::to_string(a); }

std::string oneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Sums every field the table uses, plus the time played.
StatLine& operator+=(StatLine& a, const StatLine& b) {
  a.pts += b.pts, a.pm2 += b.pm2, a.pa2 += b.pa2, a.pm3 += b.pm3, a.pa3 += b.pa3;
  a.ftm += b.ftm, a.fta += b.fta, a.ast += b.ast, a.oreb += b.oreb, a.dreb += b.dreb;
  a.tov += b.tov, a.stl += b.stl, a.blk += b.blk, a.pf += b.pf, a.fd += b.fd, a.pm += b.pm;
  a.timePlayed += b.timePlayed;
  return a;
}

// Fills one row's cells in header order, after the name column. The time and +/- cells stay empty
// for the team and total rows. FG joins twos and threes: 3/5 twos and 1/4 threes give 4/9.
// Rebounds read "total (off/def)", for example 5 (2/3).
void cells(Html& h, const StatLine& l, bool withTime, bool withPm) {
  h.element("td", {}, withTime ? clock(l.timePlayed) : "");
  h.element("td", {{"class", "is-strong"}}, std::to_string(l.pts));
  h.element("td", {}, made(l.pm2 + l.pm3, l.pa2 + l.pa3));
  h.element("td", {}, made(l.pm2, l.pa2));
  h.element("td", {}, made(l.pm3, l.pa3));
  h.element("td", {}, made(l.ftm, l.fta));
  h.element("td", {}, std::to_string(l.oreb + l.dreb) + " (" + std::to_string(l.oreb) + "/" +
                          std::to_string(l.dreb) + ")");
  h.element("td", {}, std::to_string(l.ast));
  h.element("td", {}, std::to_string(l.stl));
  h.element("td", {}, std::to_string(l.blk));
  h.element("td", {}, std::to_string(l.tov));
  h.element("td", {}, std::to_string(l.pf));
  h.element("td", {}, oneDecimal(match::calcEVAL(l)));
  // Only a positive value gets a plus sign; zero shows as "0".
  h.element("td", {}, withPm ? (l.pm > 0 ? "+" : "") + std::to_string(l.pm) : "");
}

}  // namespace

void ConsolePage::renderTable(Html& h, const MatchState& s) const {
  h.open("div", {{"class", "live-table-wrap"}});
  h.open("table", {{"id", "live-table"}, {"class", "live-table"}});
  h.open("thead").open("tr");
  // 15 headers: the first, empty one heads the player name column.
  for (const char* col : {"", "MIN", "PTS", "FG", "2P", "3P", "LF", "RT", "PD", "INT", "CT", "BP", "FP", "EVAL", "+/-"})
    h.element("th", {{"scope", "col"}}, col);
  h.close("tr").close("thead").open("tbody");
  StatLine total;
  // Players on court first, then the bench players who did something.
  for (bool court : {true, false}) {
    for (const match::MatchPlayer& p : s.roster) {
      if (p.onCourt() != court) continue;
      const StatLine& l = p.stats;
      // A bench player is listed only with points, assists, offensive rebounds or a field-goal
      // attempt. Skipped players still count in the total.
      if (!court && !l.pts && !l.ast && !l.oreb && !(l.pa2 + l.pa3)) continue;
      h.open("tr", {{"class", court ? "is-court" : "is-bench"}, {"data-player", std::to_string(p.id)}})
          .element("th", {{"scope", "row"}}, "#" + std::to_string(p.id) + " " + match::displayFirstName(p));
      StatLine shown = l;
      shown.timePlayed = live_.drawnTimePlayed(p);  // the time as the running clock was last drawn
      cells(h, shown, true, true);
      h.close("tr");
    }
  }
  // The total sums the whole roster, listed or not, plus the team's own totals when the film
  // records them.
  for (const match::MatchPlayer& p : s.roster) total += p.stats;
  if (s.filmState.usTeam) {
    const match::TeamTotals& t = *s.filmState.usTeam;
    // Positional initialisation, so the order must match StatLine's members; pm and the time
    // played keep their defaults.
    StatLine team{t.pts, t.pm2, t.pa2, t.pm3, t.pa3, t.ftm, t.fta, t.ast, t.oreb, t.dreb, t.tov, t.stl, t.blk, t.pf, t.fd};
    total += team;
  }
  const match::TeamCounters& tc = s.filmState.teamUs;
  // The team row appears only when a team counter is set. Its rebounds and turnovers are added to
  // the total.
  if (tc.any()) {
    StatLine team;
    team.oreb = tc.oreb, team.dreb = tc.dreb, team.tov = tc.tov;
    h.open("tr", {{"class", "is-team"}})
        .element("th", {{"scope", "row"}},
                 core_._tkT("team.teamRow", "ÉQUIPE") + " · " + core_._tkT("match.coachTech", "T. coach") +
                     " " + std::to_string(tc.techCoach));
    cells(h, team, false, false);
    h.close("tr");
    total.oreb += tc.oreb, total.dreb += tc.dreb, total.tov += tc.tov;
  }
  h.open("tr", {{"id", "live-total"}, {"class", "is-total"}}).element("th", {{"scope", "row"}}, "TOTAL");
  cells(h, total, false, false);
  h.close("tr");
  h.close("tbody").close("table").close("div");
}

}  // namespace troka
