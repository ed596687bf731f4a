/*
 * Turns a createTeam request into a checked name and category, derives a team id from the name,
 * builds a new team's first documents for the season of a given time, and computes a member
 * document with one team taken out. No function here reads or writes storage. newTeamFromRequest
 * produces the NewTeam that newTeamDocuments consumes. teamSlug followed by uniqueTeamId gives the
 * id under which those documents are written.
 */
#include "cloud/team_admin.h"

#include <algorithm>
#include <ctime>

#include "cloud/field_checks.h"

namespace troka::cloud {
namespace {

constexpr std::size_t kMaxTeamName = 60;
constexpr std::size_t kMaxSlug = 40;

// Strips spaces, hyphens and underscores from the accent-folded text, so "u-21", "u 21" and "u_21"
// all give "u21". The result is then compared against teamCategories().
std::string categoryKey(const std::string& text) {
  std::string key;
  for (char c : foldAccents(text)) {
    if (c != ' ' && c != '-' && c != '_') key.push_back(c);
  }
  return key;
}

}  // namespace

// A function-local static, built on first call; the returned reference stays valid for the whole
// program.
const std::vector<std::string>& teamCategories() {
  static const std::vector<std::string> kCategories = {
      "seniors", "u21", "u20",      "u18",    "u17",       "u15",  "u13",
      "u11",     "u9",  "veterans", "loisir", "feminines", "autre"};
  return kCategories;
}

// The name must be non-empty after boundedText. The category is optional, and when given it must
// reduce to one of the stored keys.
Result<NewTeam> newTeamFromRequest(const Json& body) {
  auto name = boundedText(body, "name", kMaxTeamName, "Nom");
  if (!name) return name.error();
  if (name->empty()) return makeError(ErrorCode::kInvalidArgument, "Nom requis");
  auto category = boundedText(body, "category", 40, "Catégorie");
  if (!category) return category.error();
  // "seniors" stays the category when the request gives none or an empty one.
  NewTeam team{*name, "seniors"};
  if (!category->empty()) {
    const std::string key = categoryKey(*category);
    const auto& all = teamCategories();
    if (std::find(all.begin(), all.end(), key) == all.end())
      return makeError(ErrorCode::kInvalidArgument, "Catégorie invalide.");
    // The normalised key is stored, not the text the user sent.
    team.category = key;
  }
  return team;
}

// Each run of characters that are not kept becomes a single '-'. Separators before the first kept
// character are skipped because the slug is still empty. For example, "fc lyon  u17!" gives "fc",
// "-", "lyon", one "-" for both spaces, "u17", then a trailing "-" that is trimmed, so the result
// is "fc-lyon-u17".
std::string teamSlug(const std::string& name) {
  std::string slug;
  for (char c : foldAccents(name)) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep) {
      slug.push_back(c);
    } else if (!slug.empty() && slug.back() != '-') {
      slug.push_back('-');
    }
  }
  // Truncation runs before the trailing trim, so a cut that lands just after a '-' still loses
  // that '-'.
  if (slug.size() > kMaxSlug) slug.resize(kMaxSlug);
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "equipe" : slug;
}

// Tries slug-2, slug-3 and so on in order. For example, with "u17" and "u17-2" taken, the result
// is "u17-3". The loop ends because `taken` is finite.
std::string uniqueTeamId(const std::string& slug, const std::set<std::string>& taken) {
  if (!taken.count(slug)) return slug;
  for (int n = 2;; ++n) {
    const std::string candidate = slug + "-" + std::to_string(n);
    if (!taken.count(candidate)) return candidate;
  }
}

Season seasonAt(std::int64_t nowMicros) {
  const std::time_t seconds = static_cast<std::time_t>(nowMicros / 1000000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  // tm_mon counts from 0, so January to July (0 to 6) belong to the season that began the previous
  // year. A time in March of year Y gives start Y-1, and a time in September of year Y gives start
  // Y.
  const int start = tm.tm_year + 1900 - (tm.tm_mon < 7 ? 1 : 0);  // August is month 7
  const std::string next = std::to_string(start + 1);
  // substr(2) keeps the last two digits of the four-digit end year, giving the short form.
  return {std::to_string(start) + "-" + next.substr(2), std::to_string(start) + "-" + next};
}

std::vector<PlainDocument> newTeamDocuments(const std::string& clubId, const std::string& teamId,
                                            const NewTeam& team, std::int64_t nowMicros,
                                            const std::string& createdBy) {
  const std::string root = "clubs/" + clubId + "/teams/" + teamId;
  const Season season = seasonAt(nowMicros);
  // createdAt and updatedAt are stored in milliseconds, while the input time is in microseconds.
  const std::int64_t nowMs = nowMicros / 1000;
  Json teamFields = {{"name", team.name},
                     {"category", team.category},
                     {"season", season.season},
                     {"createdAt", nowMs}};
  // createdBy is left out entirely when the caller gives no creator.
  if (!createdBy.empty()) teamFields["createdBy"] = createdBy;
  return {
      {root, std::move(teamFields)},
      {root + "/app/roster", {{"players", Json::array()}, {"updatedAt", nowMs}}},
      {root + "/app/app_settings",
       {{"hiddenPlayerTabs", Json::array()}, {"playerStatsSeeTeam", false}}},
      {root + "/app/config",
       {{"name", team.name},
        {"category", team.category},
        {"season", season.season},
        {"currentSeason", season.currentSeason}}},
      {root + "/app/standings", {{"teams", Json::array()}, {"lastUpdate", ""}}},
  };
}

// Works on a copy. `drop` rewrites an array to the items its predicate rejects and sets `changed`
// on any removal. A key that is missing or not an array is left as it is.
std::optional<Json> memberWithoutTeam(const Json& member, const std::string& teamId) {
  Json out = member;
  bool changed = false;
  auto drop = [&](const char* key, auto names) {
    auto it = out.find(key);
    if (it == out.end() || !it->is_array()) return;
    Json kept = Json::array();
    for (const Json& item : *it) {
      if (names(item)) {
        changed = true;
      } else {
        kept.push_back(item);
      }
    }
    *it = std::move(kept);
  };
  drop("memberships", [&](const Json& m) {
    return m.is_object() && m.contains("teamId") && m["teamId"] == teamId;
  });
  drop("teamIds", [&](const Json& t) { return t.is_string() && t.get<std::string>() == teamId; });
  // nullopt means nothing mentioned the team, so the caller has nothing to write.
  if (!changed) return std::nullopt;
  // The top-level link follows the memberships: the first player membership's number.
  if (out.contains("memberships") && out["memberships"].is_array()) {
    // playerId is erased and then set again from the first remaining player membership that has a
    // string playerId. If no such membership is left, playerId stays absent.
    out.erase("playerId");
    for (const Json& m : out["memberships"]) {
      if (m.is_object() && m.contains("role") && m["role"] == "player" && m.contains("playerId") &&
          m["playerId"].is_string()) {
        out["playerId"] = m["playerId"];
        break;
      }
    }
  }
  return out;
}

}  // namespace troka::cloud
