#pragma once
// Linking a player's federation licence to his archived seasons: the statistics lines and
// archived roster entries recorded under his name before his licence was known receive it, so
// his career adds up across seasons even when his jersey number changed. Pure.

#include <string>

#include "base/json.h"

namespace troka::roster {

// Gives `licence` to every statistics line (history[].stats[]) and archived roster entry of one
// archived season whose identity key is "N:" + the normalised `fullName`: an entry without a
// licence recorded under the same name. Answers how many entries changed; `archive` ({history,
// roster, …}) is changed in place, its other fields untouched. Nothing changes when the
// normalised name or the licence is empty.
int linkLicence(Json& archive, const std::string& fullName, const std::string& licence);

}  // namespace troka::roster
