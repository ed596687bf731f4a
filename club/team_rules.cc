/*
 * Holds the team page's rules on plain values: the fixed list of categories, the check of a typed
 * team name, and the choice of the active team before and after a deletion. activeAfterDelete
 * reuses activeTeamOf on the list with the deleted id removed.
 */
#include "club/team_rules.h"

#include <algorithm>

#include "base/strings.h"

namespace troka::club {

const std::vector<Category>& teamCategories() {
  // A function-local static, built on first call and shared by every later call, so the returned
  // reference stays valid.
  static const std::vector<Category> kCategories = {
      {"seniors", "x.f524999b", "Seniors"},   {"u20", "x.eaee1499", "U20"},
      {"u18", "x.44651f40", "U18"},           {"u17", "x.6df2ca20", "U17"},
      {"u15", "x.644bdfee", "U15"},           {"u13", "x.a853067c", "U13"},
      {"u11", "x.fb2f5633", "U11"},           {"u9", "x.edb5c582", "U9"},
      {"veterans", "x.ef6d87fa", "Vétérans"}, {"loisir", "x.d498d2e6", "Loisir"},
      {"feminines", "x.00016365", "Féminines"}, {"autre", "x.43dacf9e", "Autre"},
  };
  return kCategories;
}

bool isTeamCategory(std::string_view value) {
  const auto& all = teamCategories();
  // Compares against value only, exactly and case-sensitively: "Seniors", the label, is refused.
  return std::any_of(all.begin(), all.end(),
                     [&](const Category& c) { return value == c.value; });
}

TeamName checkTeamName(std::string_view typed) {
  TeamName out{std::string(trim(typed))};
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which gives the number of
  // code points: "é" is two bytes but counts once, so 80 of them (160 bytes) pass.
  const auto codePoints = std::count_if(out.name.begin(), out.name.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  // Emptiness is tested after trimming, so a name made only of spaces is kMissing.
  if (out.name.empty()) {
    out.problem = NameProblem::kMissing;
  } else if (static_cast<std::size_t>(codePoints) > kMaxTeamNameLength) {
    out.problem = NameProblem::kTooLong;
  }
  return out;
}

std::optional<std::string> activeTeamOf(const std::optional<std::string>& stored,
                                        const std::vector<std::string>& teamIds) {
  if (teamIds.empty()) return std::nullopt;
  // A stored id that is no longer in the list falls through to the first team.
  if (stored && std::find(teamIds.begin(), teamIds.end(), *stored) != teamIds.end()) return stored;
  return teamIds.front();
}

bool mayDeleteTeam(const std::vector<std::string>& teamIds, const std::string& teamId) {
  // False for an id that is not in the list, and for a one-team list whatever the id.
  return teamIds.size() > 1 && std::find(teamIds.begin(), teamIds.end(), teamId) != teamIds.end();
}

std::optional<std::string> activeAfterDelete(const std::vector<std::string>& teamIds,
                                             const std::string& deleted,
                                             const std::string& active) {
  std::vector<std::string> remaining;
  for (const std::string& id : teamIds) {
    if (id != deleted) remaining.push_back(id);
  }
  // A deleted active team is dropped as the stored choice, so the first remaining team wins.
  // Deleting active u17 from [seniors, u17, u15] gives seniors; deleting u15 keeps u17; deleting
  // the only team gives nullopt.
  return activeTeamOf(active == deleted ? std::nullopt : std::optional(active), remaining);
}

}  // namespace troka::club
