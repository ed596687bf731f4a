/*
 * Turns the set-up wizard's typed form into the documents of one launch, and holds the small
 * checks the wizard runs while the user types. planLaunch is the entry point: it runs
 * missingTeamFields first and stops there when any required field is empty. Otherwise it collects
 * roster problems from buildPlayers and link problems from checkFederationLink together, and fills
 * the roster, app settings, team config and club update only when there are no problems at all.
 * The option lists are function-local statics, built on first use and shared by every caller.
 * Nothing here reads a clock or does I/O; seasonPrefill takes today as an argument.
 */
#include "club/setup/setup_rules.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/strings.h"

namespace troka::setup {
namespace {

// A date in this month or later belongs to the season that starts that year.
constexpr int kSeasonStartMonth = 8;
// Highest jersey number parseNumber accepts. It is also the ceiling above which buildPlayers does
// not use a row position as a number.
constexpr int kMaxNumber = 99;

// Only `text` is lowered, so `prefix` must already be lower case to match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && asciiLower(text.substr(0, prefix.size())) == prefix;
}

// The positions where an address begins ("http://" or "https://", any case).
std::vector<std::string> splitAddresses(const std::string& text) {
  const std::string lower = asciiLower(text);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (lower.compare(i, 7, "http://") == 0 || lower.compare(i, 8, "https://") == 0) {
      starts.push_back(i);
    }
  }
  // Offset 0 is always a start, so any text before the first address becomes its own piece.
  // checkFederationLink then sees two different pieces and refuses the field.
  if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
  std::vector<std::string> pieces;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    // Each piece runs up to the next start. Pieces that trim to nothing are dropped, so a blank
    // field gives no pieces.
    std::string piece = trim(std::string_view(text).substr(starts[k], end - starts[k]));
    if (!piece.empty()) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The host of an https address in lower case, "" when it has none a browser would use.
std::string httpsHost(const std::string& address) {
  constexpr std::string_view kScheme = "https://";
  std::string rest = address.substr(kScheme.size());
  // Path, query and fragment are dropped; with none of them, the whole rest is kept.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.find('@') != std::string::npos) return "";  // credentials hide the real host
  // A port is removed, so "a.b:443" gives host "a.b".
  if (const auto colon = rest.find(':'); colon != std::string::npos) rest = rest.substr(0, colon);
  // Any character other than an ASCII letter, digit, dot or hyphen (IPv6 brackets, percent
  // escapes) gives an empty host, which no federation site matches.
  for (unsigned char c : rest) {
    if (!std::isalnum(c) && c != '.' && c != '-') return "";
  }
  return asciiLower(rest);
}

// A host matches a listed site exactly, or as a subdomain of it. The length test needs at least
// one character before the dot, and the "." prefix stops a host that merely ends in the site's
// letters from matching. An empty host matches nothing.
bool onFederationSite(const std::string& host) {
  for (const std::string& site : federationHosts()) {
    if (host == site) return true;
    if (host.size() > site.size() + 1 && host.ends_with("." + site)) return true;
  }
  return false;
}

// 0 to 99 written with digits only; nullopt otherwise.
std::optional<int> parseNumber(const std::string& typed) {
  // One or two digits after trimming are accepted, so "07" parses as 7 and collides with "7". A
  // sign, a decimal point or a third digit gives nullopt, which makes "-1", "1.5" and "100"
  // invalid.
  const std::string text = trim(typed);
  if (text.empty() || text.size() > 2) return std::nullopt;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return std::nullopt;
  }
  const int number = std::stoi(text);
  return number <= kMaxNumber ? std::optional<int>(number) : std::nullopt;
}

std::string joinedName(const RosterRow& row) {
  // Each part is trimmed and the joined text is trimmed again, so a row with only a first name
  // gives "Ali" with no trailing space. A row with blank names gives "", which every caller treats
  // as no player.
  return trim(trim(row.firstName) + " " + trim(row.lastName));
}

// Fifteen counters, all 0, for each new player.
Json zeroStats() {
  Json stats = Json::object();
  for (const char* field : {"pts", "pm2", "pa2", "pm3", "pa3", "ftm", "fta", "oreb", "dreb", "ast",
                            "stl", "blk", "tov", "pf", "min"}) {
    stats[field] = 0;
  }
  return stats;
}

// A field left empty is stored as JSON null, not as an empty string.
Json linkValue(const std::optional<std::string>& link) {
  return link ? Json(*link) : Json(nullptr);
}

}  // namespace

// buildPlayers keeps a row's position only when it equals one of these labels exactly.
const std::vector<std::string>& positions() {
  static const std::vector<std::string> kPositions = {"Meneur", "Arrière", "Ailier",
                                                      "Ailier fort", "Pivot"};
  return kPositions;
}

const std::vector<std::string>& categories() {
  static const std::vector<std::string> kCategories = {
      "Seniors", "U21", "U18", "U17", "U15", "U13", "U11", "Vétérans", "Féminines"};
  return kCategories;
}

const std::vector<std::string>& swatches() {
  static const std::vector<std::string> kSwatches = {"#00c8a0", "#14b8a6", "#3b82f6",
                                                     "#8b5cf6", "#eab308", "#ec4899",
                                                     "#ef4444", "#f97316", "#ffffff"};
  return kSwatches;
}

// onFederationSite accepts these hosts and any subdomain of them.
const std::vector<std::string>& federationHosts() {
  static const std::vector<std::string> kHosts = {"ffbb.com"};
  return kHosts;
}

std::string seasonPrefill(std::chrono::year_month_day today) {
  const int year = static_cast<int>(today.year());
  const int month = static_cast<int>(static_cast<unsigned>(today.month()));
  // August to December start a season in the current year; January to July belong to the season
  // that started the year before. Example: 31 July 2026 gives start 2025, so "2025-26".
  const int start = month >= kSeasonStartMonth ? year : year - 1;
  // Only the last two digits of the next year are kept, padded to two: start 2099 gives next 0, so
  // "2099-00".
  const int next = (start + 1) % 100;
  return std::to_string(start) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
}

std::optional<std::string> seasonLabel(std::string_view typed) {
  const std::string text = trim(typed);
  const auto dash = text.find('-');
  // The first dash must be at offset 4; no dash (npos) fails here too.
  if (dash != 4) return std::nullopt;
  const std::string first = text.substr(0, 4);
  const std::string second = text.substr(5);
  // The end year may be written with two or four digits.
  if (second.size() != 2 && second.size() != 4) return std::nullopt;
  for (char c : first + second) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const int start = std::stoi(first);
  const std::string expected = std::to_string(start + 1);
  // The written end year must equal the last digits of start+1. "2025-26" and "2025-2026" both
  // give "2025-2026", "2099-00" gives "2099-2100", and "2025-27" fails. A start of 9999 would need
  // a five-digit end year and is refused.
  if (expected.size() != 4 || expected.substr(4 - second.size()) != second) return std::nullopt;
  return first + "-" + expected;
}

bool isHexColor(std::string_view color) {
  if (color.size() != 7 || color[0] != '#') return false;
  return std::all_of(color.begin() + 1, color.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string initialColor(std::string_view configured) {
  // A valid colour is lowered, so "#EF4444" becomes "#ef4444"; anything else, "" included, falls
  // back to kDefaultColor.
  return isHexColor(configured) ? asciiLower(configured) : kDefaultColor;
}

std::string clipText(std::string_view text, std::size_t characters) {
  // count is compared before it is incremented, so the cut falls at the byte that starts character
  // number `characters`+1. Example: "Vétérans" with 3 counts V, é (two bytes) and t; the next é
  // starts at byte 4, giving "Vét".
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each character starts at a byte that is not a continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == characters) {
      return std::string(text.substr(0, i));
    }
  }
  // With no more characters than the limit, the text comes back whole.
  return std::string(text);
}

bool teamValid(const SetupForm& form) { return missingTeamFields(form).empty(); }

bool rosterValid(const SetupForm& form) {
  return std::any_of(form.rows.begin(), form.rows.end(),
                     [](const RosterRow& row) { return !joinedName(row).empty(); });
}

// A later step is reached only when every earlier one passes, so a valid roster with an incomplete
// team still gives step 1.
int activeStep(const SetupForm& form) {
  if (!teamValid(form)) return 1;
  return rosterValid(form) ? 3 : 2;
}

std::vector<FieldProblem> missingTeamFields(const SetupForm& form) {
  std::vector<FieldProblem> missing;
  // A value made only of spaces counts as empty. Problems are pushed in the page's field order,
  // which callers keep when showing them.
  auto require = [&](const std::string& value, const char* field, const char* key,
                     const char* french) {
    if (trim(value).empty()) missing.push_back({field, {key, french}});
  };
  require(form.name, "setup-team-name", "x.253eb123", "Le nom est requis");
  require(form.shortName, "setup-short-name", "x.c337c76e", "Le nom court est requis");
  require(form.category, "setup-category", "x.c2789535", "La catégorie est requise");
  require(form.season, "setup-season", "x.46e6c4e8", "La saison est requise");
  return missing;
}

LinkCheck checkFederationLink(std::string_view typed) {
  // A blank field gives no pieces and an empty LinkCheck: no link and no problem.
  std::vector<std::string> pieces = splitAddresses(trim(typed));
  if (pieces.empty()) return {};
  // Sorting and then removing adjacent repeats merges copies of the same address, while two
  // different addresses stay two and are refused.
  std::sort(pieces.begin(), pieces.end());
  pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
  if (pieces.size() > 1) {
    return {std::nullopt, Message{"x.f2d06bc4",
                                  "Un champ contient plusieurs liens différents — n'en gardez "
                                  "qu'un."}};
  }
  // The stored link is the piece as typed, keeping its case and port; the host is lowered only for
  // the check.
  const std::string& address = pieces.front();
  if (!startsWithNoCase(address, "https://")) {
    return {std::nullopt, Message{"x.f8a59d7a", "Lien invalide : il doit commencer par https://"}};
  }
  // httpsHost is reached only after the https prefix check, which it relies on to cut the scheme.
  if (!onFederationSite(httpsHost(address))) {
    return {std::nullopt,
            Message{"x.61688edd",
                    "Lien refusé : seuls les sites de la fédération (ffbb.com) sont acceptés."}};
  }
  return {address, std::nullopt};
}

// Runs two passes. The first checks only named rows that carry a number, refusing an unparseable
// number or one already used, so every typed number is known before any number is picked
// automatically. Unnamed rows are ignored throughout, so their numbers stay free.
PlayersBuild buildPlayers(const std::vector<RosterRow>& rows) {
  PlayersBuild build;
  std::set<int> typed;
  for (const RosterRow& row : rows) {
    // A number made only of spaces counts as no number and is left to the second pass.
    if (joinedName(row).empty() || trim(row.number).empty()) continue;
    const std::optional<int> number = parseNumber(row.number);
    if (!number) {
      build.problem = FieldProblem{"setup-rows", {"x.c13eee53", "Numéro invalide : de 0 à 99."}};
      // Returning here leaves `players` as the empty array it started as.
      return build;
    }
    if (!typed.insert(*number).second) {
      build.problem = FieldProblem{
          "setup-rows",
          {"m.jerseyTaken", "Le numéro #{num} est déjà attribué à un autre joueur.",
           {{"num", std::to_string(*number)}}}};
      return build;
    }
  }
  // taken starts with every typed number, later rows' included, so an automatic number never takes
  // one a later player typed.
  std::set<int> taken = typed;
  Json players = Json::array();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const RosterRow& row = rows[index];
    const std::string name = joinedName(row);
    if (name.empty()) continue;
    std::optional<int> number = parseNumber(row.number);
    if (!number) {
      // A number-less row tries its 1-based row position, counting unnamed rows too; if that is
      // taken or above 99, the smallest free number from 1 is used. Example: rows "2" A, "" B, "1"
      // C, "" D give B position 2, which is taken, so 3, and D position 4, for ids 2, 3, 1, 4.
      int chosen = static_cast<int>(index) + 1;
      if (taken.count(chosen) || chosen > kMaxNumber) {
        chosen = 1;
        while (taken.count(chosen)) ++chosen;
      }
      number = chosen;
      // Recorded so a later number-less row cannot pick the same number.
      taken.insert(chosen);
    }
    // A position outside positions() is stored as null, not kept as typed.
    const bool known = std::find(positions().begin(), positions().end(), row.position) !=
                       positions().end();
    players.push_back({{"id", *number},
                       {"name", name},
                       {"position", known ? Json(row.position) : Json(nullptr)},
                       {"status", "active"},
                       {"stats", zeroStats()}});
  }
  build.players = std::move(players);
  return build;
}

LaunchPlan planLaunch(const SetupForm& form) {
  LaunchPlan plan;
  plan.problems = missingTeamFields(form);
  // Required fields are checked alone: when any is missing, the roster and links are not checked
  // and only those problems are returned.
  if (!plan.ok()) return plan;

  PlayersBuild players = buildPlayers(form.rows);
  // A roster problem does not stop the link checks, so all of these problems are reported in one
  // launch attempt.
  if (players.problem) plan.problems.push_back(*players.problem);

  // The table holds references into `form`, and its order fixes the indexes that links is read
  // with below.
  const struct {
    const std::string& typed;
    const char* field;
  } kLinks[] = {{form.ffbbCalendarUrl, "setup-link-calendar"},
                {form.ffbbStandingsUrl, "setup-link-standings"},
                {form.ffbbRoundsUrl, "setup-link-rounds"}};
  std::vector<std::optional<std::string>> links;
  for (const auto& l : kLinks) {
    LinkCheck check = checkFederationLink(l.typed);
    if (check.problem) plan.problems.push_back({l.field, *check.problem});
    // An empty or refused field both push nullopt, keeping one entry per link.
    links.push_back(check.link);
  }
  if (!plan.ok()) return plan;

  // Stored texts are trimmed copies, and the colour is normalised the same way as the wizard's
  // first colour.
  const std::string color = initialColor(form.primaryColor);
  const std::string name = trim(form.name);
  const std::string shortName = trim(form.shortName);
  const std::string season = trim(form.season);
  SetupDocuments& docs = plan.documents;
  docs.roster = {{"players", std::move(players.players)}};
  docs.appSettings = {{"ffbbCalendarUrl", linkValue(links[0])},
                      {"ffbbStandingsUrl", linkValue(links[1])},
                      {"ffbbRoundsUrl", linkValue(links[2])},
                      {"primaryColor", color}};
  docs.config = {{"name", name},
                 {"shortName", shortName},
                 {"category", trim(form.category)},
                 {"season", season}};
  // The application reads the season as "2025-2026"; the typed form is kept as typed beside it.
  if (const auto label = seasonLabel(season)) docs.config["currentSeason"] = *label;
  // The club document receives the same colour, short name and name as the team, plus the flag
  // that marks set-up as done.
  docs.clubUpdate = {{"onboardingComplete", true},
                     {"primaryColor", color},
                     {"shortName", shortName},
                     {"name", name}};
  return plan;
}

}  // namespace troka::setup
