/*
 * Stamps a licence number onto archived season entries filed under a player's name key.
 * linkLicence normalises the name, trims the licence and builds the key. It then hands the stats
 * list of each history match, and the roster list, to stampList and adds up the entries changed.
 */
#include "roster/licence_link.h"

#include "base/strings.h"
#include "roster/identity/identity.h"

namespace troka::roster {
namespace {

// Sets licenseNumber on each object entry whose identity key equals `key`. A list that is not an
// array counts as zero changes.
int stampList(Json& list, const std::string& key, const std::string& licence) {
  if (!list.is_array()) return 0;
  int changed = 0;
  for (Json& entry : list) {
    if (!entry.is_object() || identity::keyOf(entry) != key) continue;
    entry["licenseNumber"] = licence;
    ++changed;
  }
  return changed;
}

}  // namespace

int linkLicence(Json& archive, const std::string& fullName, const std::string& licence) {
  const std::string name = identity::normName(fullName);
  const std::string value = trim(licence);
  // When the name or the licence is empty after normalising or trimming, or the archive is not an
  // object, nothing is touched and 0 is returned.
  if (name.empty() || value.empty() || !archive.is_object()) return 0;
  const std::string key = "N:" + name;
  int changed = 0;
  if (archive.contains("history") && archive["history"].is_array()) {
    for (Json& match : archive["history"]) {
      if (match.is_object() && match.contains("stats")) changed += stampList(match["stats"], key, value);
    }
  }
  if (archive.contains("roster")) changed += stampList(archive["roster"], key, value);
  return changed;
}

}  // namespace troka::roster
