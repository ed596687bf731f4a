/*
 * Reads convocation announcements into Convocation values, answers questions on them, and builds
 * the replies array and the announcement document that ConvocationStore writes. Fields are read
 * leniently, so a malformed document gives empty fields rather than a failure. An answer is a
 * reply whose content folds to present, présent or absent. repliedBy ties a reply to a player, and
 * answerOf, countAnswers, withAnswer and squadFromConvocation all build on these two tests.
 */
#include "calendar/convocations.h"

#include <algorithm>
#include <cstdlib>

#include "base/strings.h"
#include "trainings/day_text.h"

namespace troka::calendar {
namespace {

// Integers come back as decimal text, e.g. 7 → "7", so a number stored either way compares equal
// to std::to_string(number). A missing field, null, float, bool or object gives "".
std::string text(const Json& j, const char* field) {
  const auto it = j.find(field);
  if (it == j.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  return "";
}

// Trims, then lowers only A–Z; bytes outside ASCII, such as the é of "Présent", stay as they are.
std::string folded(std::string_view s) {
  std::string out = trim(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> texts(const Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const Json& v : list) {
    if (v.is_string()) out.push_back(v.get<std::string>());
    else if (v.is_number_integer()) out.push_back(v.dump());
  }
  return out;
}

// "Present" → true, "Absent" → false, anything else (a comment) → nullopt.
std::optional<bool> answerWord(const std::string& content) {
  const std::string c = folded(content);
  if (c == "present" || c == "présent") return true;
  if (c == "absent") return false;
  return std::nullopt;
}

bool repliedBy(const Reply& r, const Player& p) {
  // A playerId decides alone: a reply by the right name but another number does not match. Without
  // one, an empty player name never matches, so nameless players are not tied to nameless replies.
  if (!r.playerId.empty()) return r.playerId == std::to_string(p.number);
  return !p.name.empty() && folded(r.authorName) == folded(p.name);
}

}  // namespace

std::optional<Convocation> readConvocation(const std::string& id, const Json& doc) {
  if (!doc.is_object() || text(doc, "type") != "convocation") return std::nullopt;
  Convocation c;
  c.id = id;
  const Json ts = doc.value("timestamp", Json());
  c.timestamp = ts.is_number() ? ts.get<std::int64_t>() : 0;
  const Json info = doc.value("matchInfo", Json::object());
  if (info.is_object()) {
    c.matchId = text(info, "matchId");
    c.opponent = text(info, "opponent");
    c.location = text(info, "location");
    c.type = text(info, "type");
    c.datetime = text(info, "datetime");
    c.datetimeIso = text(info, "datetimeIso");
    c.rdv = text(info, "rdv");
    c.consignes = text(info, "consignes");
    c.joueurs = texts(info.value("joueurs", Json()));
    c.joueurIds = texts(info.value("joueurIds", Json()));
  }
  const Json replies = doc.value("replies", Json::array());
  if (replies.is_array()) {
    for (const Json& r : replies) {
      if (!r.is_object()) continue;
      c.replies.push_back({text(r, "authorName"), text(r, "content"), text(r, "date"), text(r, "playerId")});
    }
  }
  return c;
}

const Convocation* convocationFor(const std::vector<Convocation>& all, const std::string& matchId,
                                  const std::string& opponent) {
  const Convocation* best = nullptr;
  auto newer = [&](const Convocation& c) { return !best || c.timestamp > best->timestamp; };
  for (const Convocation& c : all)
    if (!matchId.empty() && c.matchId == matchId && newer(c)) best = &c;
  // The opponent search runs only when no convocation carries matchId. An empty matchId never
  // matches, even against convocations with an empty matchId.
  if (best) return best;
  const std::string wanted = folded(opponent);
  if (wanted.empty()) return nullptr;
  for (const Convocation& c : all)
    if (folded(c.opponent) == wanted && newer(c)) best = &c;
  return best;
}

bool convened(const Convocation& c, int player) {
  return c.joueurIds.empty() ||
         std::find(c.joueurIds.begin(), c.joueurIds.end(), std::to_string(player)) != c.joueurIds.end();
}

std::optional<bool> answerOf(const Convocation& c, const Player& player) {
  std::optional<bool> answer;
  for (const Reply& r : c.replies) {
    if (!repliedBy(r, player)) continue;
    if (auto a = answerWord(r.content)) answer = a;  // the latest answer wins
  }
  return answer;
}

Counts countAnswers(const Convocation& c, const std::vector<Player>& roster) {
  Counts n;
  n.total = static_cast<int>(c.joueurIds.size());
  for (const Player& p : roster) {
    // With an empty joueurIds list, convened() holds for everyone, but total is 0 and nothing is
    // counted here.
    if (c.joueurIds.empty() || !convened(c, p.number)) continue;
    // Each convened roster player counts at most once, from his latest answer.
    const auto a = answerOf(c, p);
    if (!a) continue;
    ++n.answered;
    ++(*a ? n.yes : n.no);
  }
  return n;
}

Json withAnswer(const Json& replies, const Reply& answer) {
  Json out = Json::array();
  const Json entry = {{"authorName", answer.authorName},
                      {"content", answer.content},
                      {"date", answer.date},
                      {"playerId", answer.playerId}};
  bool placed = false;
  const Player self{std::atoi(answer.playerId.c_str()), answer.authorName};
  if (replies.is_array()) {
    for (const Json& r : replies) {
      const Reply existing = r.is_object() ? Reply{text(r, "authorName"), text(r, "content"), "", text(r, "playerId")}
                                           : Reply{};
      // Comments never count as mine, so they stay in place. Of several earlier answers by the
      // same player, the first is replaced by entry and the rest are dropped.
      const bool mine = r.is_object() && answerWord(existing.content) &&
                        (existing.playerId == answer.playerId ||
                         (existing.playerId.empty() && repliedBy(existing, self)));
      if (!mine) {
        out.push_back(r);
      } else if (!placed) {
        out.push_back(entry);
        placed = true;
      }
    }
  }
  // Example: [comment, Bruno Absent] plus Alice's Absent appends hers as the third entry. Her
  // later Present then replaces that third entry in place.
  if (!placed) out.push_back(entry);
  return out;
}

SquadPick squadFromConvocation(const Convocation& c, const std::vector<Player>& roster) {
  SquadPick pick;
  for (const Player& p : roster) {
    const bool named = std::any_of(c.joueurs.begin(), c.joueurs.end(), [&](const std::string& n) {
      return !p.name.empty() && folded(n) == folded(p.name);
    });
    if (!named) continue;
    // Comparing the optional to false is true only for an explicit Absent; no answer and Present
    // both go on to the squad.
    if (answerOf(c, p) == false) {
      ++pick.absent;
      continue;
    }
    // Players past the twelfth are left out without being counted in absent.
    if (pick.squad.size() < 12) pick.squad.push_back(p.number);
  }
  return pick;
}

ConvocationProblem checkConvocation(const ConvocationForm& form) {
  // The date is checked before the players, so a form missing both reports kNoDateTime.
  if (!days::readIsoDate(form.datetimeIso)) return ConvocationProblem::kNoDateTime;
  if (form.players.empty()) return ConvocationProblem::kNoPlayer;
  return ConvocationProblem::kNone;
}

Json convocationAnnouncement(const ConvocationForm& f, std::int64_t now) {
  Json names = Json::array(), ids = Json::array();
  // names and ids are parallel arrays in the order of the checked players. ids are decimal text,
  // matching what text() reads back.
  for (const Player& p : f.players) {
    names.push_back(p.name);
    ids.push_back(std::to_string(p.number));
  }
  return {{"type", "convocation"},
          {"authorName", "Coach"},
          {"kind", "action"},
          {"action", "none"},
          {"title", "Convocation — vs " + f.opponent},
          {"content", ""},
          {"timestamp", now},
          {"replies", Json::array()},
          {"readBy", Json::array()},
          {"matchInfo",
           {{"matchId", f.matchId},
            {"opponent", f.opponent},
            {"location", f.location},
            {"type", f.type.empty() ? "Match" : f.type},
            {"datetime", f.datetime},
            {"datetimeIso", f.datetimeIso},
            {"rdv", f.rdv},
            {"consignes", f.consignes},
            {"joueurs", std::move(names)},
            {"joueurIds", std::move(ids)}}}};
}

}  // namespace troka::calendar
