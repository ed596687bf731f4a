/*
 * Turns a finished MatchState into the JSON record kept in the team history, and merges that
 * record into the history list. finishPlay must run first: it closes the open stint and defence
 * segment and writes the final time played and minutes, which buildMatchRecord then reads through
 * matchStateHead's stored form. buildMatchRecord adds film, opponent and team-total fields only
 * when they hold data. withRecord puts the record first in the history and drops an earlier entry
 * with the same id, keeping that entry's date and season.
 */
#include "match/match_record.h"

#include <cmath>
#include <cstdio>

#include "match/clock.h"
#include "match/defence.h"
#include "match/match_json.h"
#include "match/match_options.h"
#include "stats/minutes.h"

namespace troka::match {

void finishPlay(MatchState& state) {
  // The stint and segment are closed before consolidation so the seconds of the still-open stint
  // are counted in time played.
  closeStint(state);
  closeDefSegment(state);
  consolidateTimePlayed(state, false);
  // The game length is taken with the current overtime flag and overtime count, so the scale used
  // for minutes follows the periods actually reached.
  const int game = gameMinutes(state.opts, state.currentQuarter.overtime, state.otCount);
  // Every roster player's minutes are recomputed from their seconds on court; the test below
  // expects 180 seconds to give 3 minutes.
  for (MatchPlayer& p : state.roster) p.stats.min = stats::analytics::fibaMinutes(p.stats.timePlayed, game);
}

bool naturalEnd(const MatchState& state) {
  // Any time left on the clock rules out a natural end. At 0, any overtime period counts, and so
  // does a regular period at or past the last one: with four periods, Q4 at 0 is natural and Q3 at
  // 0 is not.
  if (state.timeInSeconds > 0) return false;
  return state.currentQuarter.overtime || state.currentQuarter.quarter >= numberOfPeriods(state.opts);
}

namespace {

// Minutes and time played are not checked, so a player with court time but no counted figure still
// leaves this false.
bool anyPlayerFigure(const MatchState& state) {
  for (const MatchPlayer& p : state.roster) {
    const StatLine& s = p.stats;
    if (s.pts || s.pm2 || s.pa2 || s.pm3 || s.pa3 || s.ftm || s.fta || s.ast || s.oreb || s.dreb ||
        s.tov || s.stl || s.blk || s.pf)
      return true;
  }
  return false;
}

Json defenceSummaryJson(const DefenceSummary& summary) {
  Json out = Json::object();
  // Produces {"off": {scheme: {pts, sec}}, "def": {...}}; the pairs hold pointers so the two maps
  // are iterated in place.
  for (const auto& [side, splits] : {std::pair{"off", &summary.off}, std::pair{"def", &summary.def}}) {
    Json group = Json::object();
    for (const auto& [scheme, split] : *splits) group[scheme] = {{"pts", split.pts}, {"sec", split.sec}};
    out[side] = std::move(group);
  }
  return out;
}

// Gives -1 for a non-object, a missing id or a string that stoll rejects. Integer ids come back as
// they are, other numbers are truncated, and numeric strings are parsed, so "2" gives 2.
std::int64_t recordId(const Json& record) {
  const auto id = record.is_object() ? record.find("id") : record.end();
  if (!record.is_object() || id == record.end()) return -1;
  if (id->is_number_integer()) return id->get<std::int64_t>();
  if (id->is_number()) return static_cast<std::int64_t>(id->get<double>());
  if (id->is_string()) {
    try {
      return std::stoll(id->get<std::string>());
    } catch (...) {
      return -1;
    }
  }
  return -1;
}

}  // namespace

Json buildMatchRecord(const MatchState& state, const RecordIdentity& identity) {
  // The stored form of the state gives every part in its stored shape.
  const Json stored = matchStateHead(state);
  Json record = Json::object();
  record["id"] = identity.id;
  record["date"] = identity.date;
  record["season"] = identity.season;
  record["type"] = state.matchType;
  // An empty location is stored as "Domicile".
  record["location"] = state.matchLocation.empty() ? "Domicile" : state.matchLocation;
  record["opponent"] = identity.opponent;
  record["scoreUs"] = state.scoreUs;
  record["scoreOpp"] = state.scoreOpp;

  const FilmState& f = state.filmState;
  // A team-entry match is one with our team totals typed in and no player figure; it stores an
  // empty stats list and is marked "entry": "team" below.
  const bool teamEntry = f.usTeam.has_value() && !anyPlayerFigure(state);
  record["stats"] = teamEntry ? Json::array() : stored["roster"];
  record["starters"] = state.selectedStarters;
  Json pbp = Json::array();
  for (const ActionRecord& r : state.currentMatchPbP) pbp.push_back(actionRecordToJson(r));
  record["pbp"] = std::move(pbp);
  record["lineups"] = stored["matchLineups"];
  record["duos"] = stored["matchDuos"];
  record["quarter"] = stored["currentQuarter"];
  record["otCount"] = state.otCount;
  record["clock"] = state.timeInSeconds;
  record["oppRoster"] = stored["oppRoster"];
  // Tags default to an empty array when extra holds none.
  record["tags"] = state.extra.value("tags", Json::array());
  record["matchOpts"] = stored["_matchOpts"];
  record["possArrow"] = state.possArrow ? Json(*state.possArrow) : Json();
  // The defence log and its per-scheme summary appear only when at least one segment was recorded.
  if (!state.defSegments.empty()) {
    record["defenseLog"] = stored["defSegments"];
    record["defenseSummary"] = defenceSummaryJson(computeDefenseSummary(state.defSegments));
  }
  if (state.filmMode()) {
    record["mode"] = "film";
    record["possessions"] = f.possessions.is_null() ? Json::object() : f.possessions;
    if (!state.oppPlayers.empty()) record["oppStats"] = stored["_filmOppPlayers"];
    if (const Json video = state.extra.value("_videoState", Json()); video.is_object()) {
      const Json anchors = video.value("anchors", Json());
      const Json name = video.value("name", Json());
      // Video data is written only when there is at least one anchor or a non-empty name.
      if ((anchors.is_array() && !anchors.empty()) || (name.is_string() && !name.get<std::string>().empty()))
        record["video"] = {{"key", state.extra.value("_videoKey", Json())}, {"anchors", anchors},
                           {"dead", video.value("dead", Json::array())}, {"name", name}};
    }
  }
  if (f.opp || f.teamOpp.any()) {
    // Opponent totals start from the entered totals, or from zero, and take the team-level
    // rebounds and turnovers. With no entered totals and teamOpp.oreb of 2, "opp" gets oreb 2.
    TeamTotals opp = f.opp.value_or(TeamTotals{});
    opp.oreb += f.teamOpp.oreb;
    opp.dreb += f.teamOpp.dreb;
    opp.tov += f.teamOpp.tov;
    record["opp"] = teamTotalsToJson(opp);
  }
  if (!f.oppStarters.empty()) record["oppStarters"] = f.oppStarters;
  if (f.oppCoverage.shots || f.oppCoverage.ft || f.oppCoverage.reb || f.oppCoverage.tov)
    record["oppCoverage"] = oppCoverageToJson(f.oppCoverage);
  if (f.teamUs.any() || f.teamOpp.any())
    record["teamStats"] = {{"us", teamCountersToJson(f.teamUs)}, {"opp", teamCountersToJson(f.teamOpp)}};
  if (f.usTeam) record["usTeam"] = teamTotalsToJson(*f.usTeam);
  if (teamEntry) record["entry"] = "team";
  return record;
}

std::string recordDate(int year, int month, int day, int hour, int minute) {
  char text[32];
  // Day comes first: (2025, 3, 8, 9, 5) gives "08/03/2025 09:05".
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", day, month, year, hour, minute);
  return text;
}

Json withRecord(const Json& history, Json record) {
  const std::int64_t id = recordId(record);
  Json out = Json::array();
  // Slot 0 is reserved now and filled last, because the loop may still copy date and season into
  // the record.
  out.push_back(Json());  // the new record's place
  if (history.is_array()) {
    for (const Json& entry : history) {
      // A record without a valid id never replaces anything. Every entry sharing the id is
      // dropped; if there are several, the last one's date and season win.
      if (id >= 0 && recordId(entry) == id) {
        // The same match closed again: it keeps the day it was played and its season.
        for (const char* kept : {"date", "season"})
          if (entry.contains(kept)) record[kept] = entry[kept];
        continue;
      }
      out.push_back(entry);
    }
  }
  // A history that is not an array yields a list holding only the record.
  out[0] = std::move(record);
  return out;
}

}  // namespace troka::match
