/*
 * Builds the public projection of one roster player and his season figures from plain JSON
 * documents. Small readers accept missing keys, wrong types and numbers stored as text, and fall
 * back to 0, "" or null. playerCardProjection first finds the player in the roster. It then takes
 * the greatest season string among the matches. It sums the player's lines from that season's
 * non-forfeit matches where his line shows play. Averages and percentages are derived from the
 * sums at the end.
 */
#include "cloud/player_card.h"

#include <algorithm>
#include <cmath>

namespace troka::cloud {
namespace {

// Text is parsed with stod. Unparsable text, an absent key, a non-object and any other type all
// read as 0.
double number(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      return std::stod(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

std::string text(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// Ids are jersey numbers stored as numbers or as text.
std::string idText(const Json& value) {
  // A whole-valued double such as 7.0 gives "7", the same as the integer 7 or the text "7". A
  // fractional id gives "", which never equals a valid player id.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number()) {
    const double d = value.get<double>();
    if (d == std::floor(d)) return std::to_string(static_cast<std::int64_t>(d));
  }
  return "";
}

bool samePlayer(const Json& entry, const std::string& playerId) {
  return entry.is_object() && entry.contains("id") && idText(entry["id"]) == playerId;
}

// scoreZOLT is read only when scoreUs is absent. A 20–0 score either way counts as a forfeit.
bool isForfeit(const Json& match) {
  const double us =
      match.contains("scoreUs") ? number(match, "scoreUs") : number(match, "scoreZOLT");
  const double opp = number(match, "scoreOpp");
  return (us == 20 && opp == 0) || (us == 0 && opp == 20);
}

bool showsPlay(const Json& line) {
  // A line without stats reads as all zeros, so only a "court" status can still make it count.
  const Json& s = line.contains("stats") ? line["stats"] : Json::object();
  return number(s, "pts") > 0 || number(s, "ast") > 0 || number(s, "oreb") > 0 ||
         number(s, "dreb") > 0 || number(s, "min") > 0 || number(s, "timePlayed") > 0 ||
         text(line, "status") == "court";
}

// This is a prefix test only, so an address such as javascript:… is turned into null by the
// caller.
bool safeImage(const std::string& address) {
  return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0 ||
         address.rfind("data:image/", 0) == 0;
}

// 17 points over 2 games gives round(85)/10 = 8.5. Zero games gives null rather than a division by
// zero.
Json oneDecimal(double sum, int games) {
  if (games == 0) return nullptr;
  return std::round(sum / games * 10) / 10;
}

// 6 made of 14 gives 42.86, which lround makes 43. No attempt gives null.
Json percent(double made, double attempted) {
  if (attempted <= 0) return nullptr;
  return static_cast<int>(std::lround(made / attempted * 100));
}

}  // namespace

// Letters and digits are tested by ASCII range, so only unaccented letters and digits 0–9 pass.
bool validCardPlayerId(const std::string& playerId) {
  return !playerId.empty() && playerId.size() <= 16 &&
         std::all_of(playerId.begin(), playerId.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

Result<Json> playerCardProjection(const Json& roster, const std::vector<Json>& matches,
                                  const std::string& playerId) {
  const Json players =
      roster.is_object() && roster.contains("players") && roster["players"].is_array()
          ? roster["players"]
          : Json::array();
  const auto found = std::find_if(players.begin(), players.end(),
                                  [&](const Json& p) { return samePlayer(p, playerId); });
  // This is the same text the server function returns for every not-found case.
  if (found == players.end()) return makeError(ErrorCode::kNotFound, "Fiche joueur introuvable.");

  const std::string photo = text(*found, "photo");
  const std::string position = text(*found, "position");
  Json card = {{"player",
                {{"id", (*found)["id"]},
                 {"name", text(*found, "name")},
                 {"position", position.empty() ? Json(nullptr) : Json(position)},
                 {"photo", safeImage(photo) ? Json(photo) : Json(nullptr)}}}};

  std::string season;
  // Seasons compare as text, so "2025-2026" wins over "2024-2025". A match without a season
  // contributes "", which loses to any named season.
  for (const Json& match : matches) season = std::max(season, text(match, "season"));
  int games = 0;
  double pts = 0, reb = 0, ast = 0, stl = 0, blk = 0;
  double fgm = 0, fga = 0, tpm = 0, tpa = 0, ftm = 0, fta = 0;
  for (const Json& match : matches) {
    // Out-of-season and forfeit matches are skipped before their lines are read.
    if (text(match, "season") != season || isForfeit(match)) continue;
    if (!match.contains("stats") || !match["stats"].is_array()) continue;
    for (const Json& line : match["stats"]) {
      if (!samePlayer(line, playerId) || !showsPlay(line)) continue;
      const Json& s = line.contains("stats") ? line["stats"] : Json::object();
      ++games;
      pts += number(s, "pts");
      reb += number(s, "oreb") + number(s, "dreb");
      ast += number(s, "ast");
      stl += number(s, "stl");
      blk += number(s, "blk");
      // Field goals combine two- and three-point shots, so 2/4 plus 2/3 gives 4/7. Free throws are
      // counted separately.
      fgm += number(s, "pm2") + number(s, "pm3");
      fga += number(s, "pa2") + number(s, "pa3");
      tpm += number(s, "pm3");
      tpa += number(s, "pa3");
      ftm += number(s, "ftm");
      fta += number(s, "fta");
      // Lines that fail showsPlay are passed over. The first line of the player that shows play
      // ends the scan, so a match adds at most one game.
      break;  // one line per player and match
    }
  }
  // With no match or no named season, season is null.
  card["season"] = season.empty() ? Json(nullptr) : Json(season);
  card["figures"] = {{"games", games},
                     {"pts", pts},
                     {"reb", reb},
                     {"ast", ast},
                     {"stl", stl},
                     {"blk", blk},
                     {"ptsPerGame", oneDecimal(pts, games)},
                     {"rebPerGame", oneDecimal(reb, games)},
                     {"astPerGame", oneDecimal(ast, games)},
                     {"fgPct", percent(fgm, fga)},
                     {"threePct", percent(tpm, tpa)},
                     {"ftPct", percent(ftm, fta)}};
  return card;
}

}  // namespace troka::cloud
