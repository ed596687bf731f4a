#pragma once
// The club's team list as the team management page handles it: the categories a new team may
// take, what a typed new team must be, which team is active, and which becomes active when a team
// is deleted. Pure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace troka::club {

struct Category {
  const char* value;  // stored in the team document's `category`
  const char* labelKey;
  const char* label;
};

// The categories offered for a new team, in the order shown; "seniors" first, the default.
const std::vector<Category>& teamCategories();
bool isTeamCategory(std::string_view value);

inline constexpr std::size_t kMaxTeamNameLength = 80;  // characters

enum class NameProblem { kNone, kMissing, kTooLong };
// The typed name trimmed, and whether it can name a team: not empty, at most kMaxTeamNameLength
// characters (UTF-8 code points).
struct TeamName {
  std::string name;
  NameProblem problem = NameProblem::kNone;
};
TeamName checkTeamName(std::string_view typed);

// The active team among `teamIds` (in the order of the club's teams): the stored one when it is
// one of them, else the first; nullopt without teams.
std::optional<std::string> activeTeamOf(const std::optional<std::string>& stored,
                                        const std::vector<std::string>& teamIds);

// Whether `teamId` may be deleted from `teamIds`: a club always keeps one team.
bool mayDeleteTeam(const std::vector<std::string>& teamIds, const std::string& teamId);

// The team active after `deleted` left the list: the current one when another team was deleted,
// else the first remaining team.
std::optional<std::string> activeAfterDelete(const std::vector<std::string>& teamIds,
                                             const std::string& deleted,
                                             const std::string& active);

}  // namespace troka::club
