#pragma once
// The opponent-name directory of the active club: one canonical name per known opponent, found
// from whatever a coach typed ("ncb - match retour" → "NORTH CITY BASKET"), and the logo shown
// beside it. The "autre" entry is never matched. Pure: the caller passes the opponent list, the
// stored federation logo map and, once loaded, the club directory's logo lookup.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "core/club_config.h"
#include "core/i18n/i18n.h"

namespace troka {

// The name given to an opponent left blank. Stored with the match, like every opponent name.
inline constexpr const char* kDefaultOpponentName = "Adversaire";
// The local key of the federation logo map (JSON object team name → logo address).
inline constexpr const char* kFfbbTeamLogosKey = "troka_ffbb_team_logos";

// The canonical name for `name`: `emptyName` for a blank input; else the upper-cased, trimmed
// input compared with each entry's name and federation name; else the first entry with an alias
// occurring in it as a whole word (bounded by the text's ends or by a character that is not an
// upper-case letter or digit); else the upper-cased input.
std::string normalizeTeamName(const std::vector<OpponentEntry>& teams, std::string_view name,
                              std::string_view emptyName = kDefaultOpponentName);

// The key a federation logo map entry is matched by: upper case, accents removed, a trailing
// "-" and team number removed, everything but letters and digits removed
// ("Union Sportive - 2" → "UNIONSPORTIVE").
std::string ffbbLogoMatchKey(std::string_view name);

struct TeamLogoSources {
  const std::vector<OpponentEntry>* teams = nullptr;
  const Json* ffbbLogos = nullptr;  // the stored federation logo map, when any
  // The club directory's logo for a name ("" when none); unset until the directory is loaded.
  std::function<std::string(std::string_view name)> clubsDbLogo;
};

// The logo for opponent `name`, the first of: the entry with that name (ignoring case) and a
// logo other than kDefaultLogo; the federation map by the upper-cased name with spaces collapsed,
// then by ffbbLogoMatchKey; the club directory; the entry of the normalised name; kDefaultLogo.
std::string getTeamLogo(const TeamLogoSources& sources, std::string_view name);

struct SelectOption {
  std::string value;
  std::string label;
};

// The options of an opponent selector: the prompt (empty value); `pendingOpponent` when it is not
// an entry name (so a prepared match keeps its opponent); every entry but "autre" sorted by name
// in the active language's collation; "Autre..." with value "Autre".
std::vector<SelectOption> initTeamsDropdowns(const TROKA_I18N& i18n,
                                             const std::vector<OpponentEntry>& teams,
                                             std::string_view pendingOpponent = {});

// The label of a blank opponent in the active language, for views that show one.
std::string defaultOpponentText(const TROKA_I18N& i18n);

}  // namespace troka
