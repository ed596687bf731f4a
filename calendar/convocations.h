#pragma once
// Convocations: announcements of type "convocation" that name the players convened for a match
// (`matchInfo.joueurs` by name, `matchInfo.joueurIds` by jersey number as text) and gather their
// answers in `replies`. Pure.
//
// `replies` also holds comments, so only a reply whose content is "Present" or "Absent" (any
// case) from a convened player counts as an answer. A player's answer carries his number in
// `playerId` beside the stored fields (authorName, content, date): that is how the service tells
// his answer from everyone else's, and how an answer is found again after a change of name. An
// answer without `playerId` (older data) is matched by name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::calendar {

struct Reply {
  std::string authorName, content, date, playerId;
};

struct Convocation {
  std::string id;  // the announcement's document id
  std::int64_t timestamp = 0;
  std::string matchId, opponent, location, type, datetime, datetimeIso, rdv, consignes;
  std::vector<std::string> joueurs, joueurIds;
  std::vector<Reply> replies;
};

// A convocation read from an announcement document; nullopt for other announcements.
std::optional<Convocation> readConvocation(const std::string& id, const Json& doc);
// The convocation of a planned match: the one naming its id, else the first naming its opponent
// (trimmed, any case). The newest first when several match.
const Convocation* convocationFor(const std::vector<Convocation>& all, const std::string& matchId,
                                  const std::string& opponent);

struct Player {
  int number = 0;
  std::string name;
};
// Whether `player` is convened: listed in joueurIds, or everyone when that list is empty.
bool convened(const Convocation& c, int player);
// The player's answer: true "Present", false "Absent", nullopt none.
std::optional<bool> answerOf(const Convocation& c, const Player& player);

struct Counts {
  int total = 0;     // players convened
  int answered = 0;  // of them, those who answered
  int yes = 0, no = 0;
};
Counts countAnswers(const Convocation& c, const std::vector<Player>& roster);

// The replies with the player's answer set: his earlier answer replaced, comments and everyone
// else's replies kept in place; appended when he had none.
Json withAnswer(const Json& replies, const Reply& answer);

// The squad a convocation gives the match setup: roster players named in `joueurs` (trimmed, any
// case) who did not answer "Absent", in roster order, at most 12; `absent` counts those left out.
struct SquadPick {
  std::vector<int> squad;
  int absent = 0;
};
SquadPick squadFromConvocation(const Convocation& c, const std::vector<Player>& roster);

// The convocation dialog's fields.
struct ConvocationForm {
  std::string matchId, opponent, location, type;
  std::string datetimeIso;  // "YYYY-MM-DDTHH:MM"
  std::string datetime;     // the same, written out for people
  std::string rdv, consignes;
  std::vector<Player> players;  // the checked ones
};
enum class ConvocationProblem { kNone, kNoDateTime, kNoPlayer };
ConvocationProblem checkConvocation(const ConvocationForm& form);
// The announcement document of a convocation.
Json convocationAnnouncement(const ConvocationForm& form, std::int64_t now);

}  // namespace troka::calendar
