#pragma once
// The first-run set-up of a club: what the administrator typed in the wizard (team, first roster,
// colour, federation links) and the documents one launch writes from it. Pure: no I/O, no clock
// (today comes in as an argument), no HTML.
//
// Two decisions a reader needs:
//   - a jersey number is a player's key everywhere, so two players with the same number refuse
//     the launch; a named row without a number takes its row position (1 for the first row) when
//     no other player has it, else the smallest number nobody has;
//   - the federation links are fetched later by the server (standings synchronisation) and by
//     the wizard's "Tester", so only https addresses on the federation's own sites are taken.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace troka::setup {

inline constexpr std::size_t kMaxRows = 40;
inline constexpr std::size_t kMaxTextLength = 80;  // characters of a typed text
inline constexpr std::size_t kShortNameLength = 8;
inline constexpr std::uint64_t kMaxLogoBytes = 2 * 1024 * 1024;
inline constexpr const char* kDefaultColor = "#3b82f6";

// The choices the wizard offers; the stored value is the label.
const std::vector<std::string>& positions();   // "Meneur" … "Pivot" (no position: "")
const std::vector<std::string>& categories();  // "Seniors" … "Féminines"
const std::vector<std::string>& swatches();    // "#00c8a0" … "#ffffff"
// The federation's sites: these hosts and their subdomains.
const std::vector<std::string>& federationHosts();

struct RosterRow {
  std::string number;  // as typed
  std::string firstName;
  std::string lastName;
  std::string position;  // one of positions(), or "" for none
};

struct SetupForm {
  std::string name;       // full team name
  std::string shortName;  // at most kShortNameLength characters
  std::string category;
  std::string season;
  std::string primaryColor = kDefaultColor;
  std::vector<RosterRow> rows;
  std::string ffbbCalendarUrl;
  std::string ffbbStandingsUrl;
  std::string ffbbRoundsUrl;
};

// A text for the user, translated by the caller: locale key, French text, "{name}" parameters.
struct Message {
  std::string key;
  std::string french;
  Json params = Json::object();
  bool operator==(const Message&) const = default;
};

// A problem attached to one field of the wizard (its element id).
struct FieldProblem {
  std::string field;
  Message message;
};

// The season the wizard proposes on `today`: the start year, "-" and the next year's last two
// digits ("2025-26"); a season starts in August.
std::string seasonPrefill(std::chrono::year_month_day today);
// "2025-26" or "2025-2026" (two consecutive years) as the application's season label
// "2025-2026"; nullopt for anything else.
std::optional<std::string> seasonLabel(std::string_view typed);

// "#" followed by exactly six hexadecimal digits.
bool isHexColor(std::string_view color);
// The wizard's first colour: the club configuration's when it is a six-digit colour, else
// kDefaultColor.
std::string initialColor(std::string_view configured);

// Cuts `text` to at most `characters` UTF-8 characters (never inside one).
std::string clipText(std::string_view text, std::size_t characters);

// The team fields are all filled (name, short name, category, season).
bool teamValid(const SetupForm& form);
// At least one row has a first or last name.
bool rosterValid(const SetupForm& form);
// The progress dot that is active: 1 until the team is valid, 2 until the roster is, then 3.
int activeStep(const SetupForm& form);
// The required team fields left empty, in the page's order.
std::vector<FieldProblem> missingTeamFields(const SetupForm& form);

// A federation link as it will be stored. The text is trimmed and split where "http://" or
// "https://" begins; the same address pasted several times counts once.
struct LinkCheck {
  std::optional<std::string> link;  // nullopt: no link (empty field) or a problem
  std::optional<Message> problem;   // several different addresses, not https, not a federation site
};
LinkCheck checkFederationLink(std::string_view typed);

// The roster's `players` from the typed rows: one entry per row with a first or last name
// ({id, name, position or null, status "active", stats all 0}), rows without a name skipped.
// A problem (a number outside 0–99, a number two players share) leaves `players` empty.
struct PlayersBuild {
  Json players = Json::array();
  std::optional<FieldProblem> problem;
};
PlayersBuild buildPlayers(const std::vector<RosterRow>& rows);

// The writes of one launch: the team documents `roster`, `app_settings`, `config`, and the
// fields the club document `clubs/{clubId}` receives.
struct SetupDocuments {
  Json roster;
  Json appSettings;
  Json config;
  Json clubUpdate;
};
struct LaunchPlan {
  SetupDocuments documents;
  std::vector<FieldProblem> problems;  // empty when the launch may write `documents`
  bool ok() const { return problems.empty(); }
};
// Checks the whole form (required fields first, then the roster, then the links) and builds the
// documents. With problems, `documents` is left empty.
LaunchPlan planLaunch(const SetupForm& form);

}  // namespace troka::setup
