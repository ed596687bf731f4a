#pragma once
// Which archived-season entries belong to which current roster player. Until they are engraved,
// the links are recomputed from names (and licences) every time; engraving writes the player's
// uid into the archived statistics lines and roster entries, after which the link no longer
// depends on a first name or a jersey number. An archived entry that two current players could
// both claim is a clash: it is shown for arbitration and never engraved. Pure.

#include <set>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::roster {

// One distinct player of an archived season, keyed "<name>|<id>" over the statistics lines of
// its matches and its archived roster.
struct ArchivedEntry {
  std::string key;
  Json entry;             // {name, id} plus the first uid and licence seen under that key
  int appearances = 0;    // statistics lines
  bool engraved = false;  // every line and roster entry under that key carries a uid
};

struct SeasonEntries {
  std::string season;      // archive key
  std::string seasonName;  // as the archive names it (the key when absent)
  std::vector<ArchivedEntry> entries;
};

// The distinct entries of every archived season, seasons in key order.
std::vector<SeasonEntries> collectArchivedEntries(const Json& cachedArchives);

struct SeasonLink {
  std::string season;
  std::string seasonName;
  std::vector<std::string> numbers;  // the jersey numbers worn, as text
  bool engraved = false;             // every linked entry already carries a uid
  bool clashed = false;              // one of the linked entries is claimed by another player too
};

struct PlayerLinks {
  Json player;
  std::vector<SeasonLink> links;
};

struct ArchivedClaim {
  std::string season;
  std::string seasonName;
  Json entry;
  std::vector<std::string> owners;  // names of the roster players who claim it (clashes)
};

struct IdentityLinks {
  std::vector<PlayerLinks> players;     // in roster order
  std::vector<ArchivedClaim> clashes;   // claimed by more than one roster player
  std::vector<ArchivedClaim> orphans;   // claimed by none
  int linkedPlayers = 0;                // players with at least one season
};

// buildIdentityLinks(): groups the archived entries by the roster player of the same identity
// (`ambiguous`: the roster's ambiguous first names).
IdentityLinks buildIdentityLinks(const Json& cachedArchives, const Json& roster,
                                 const std::set<std::string>& ambiguous);

// Engraves one archived season ({history, roster, …}, changed in place): each statistics line and
// archived roster entry without a uid, whose only roster owner is one of `checkedUids`, takes
// that player's uid, and his licence when it has none. Entries claimed by several roster players
// are left alone. Answers how many entries were stamped.
int engraveArchive(Json& archive, const std::set<std::string>& checkedUids, const Json& roster,
                   const std::set<std::string>& ambiguous);

}  // namespace troka::roster
