#pragma once
// A club created by its operator (troka club create): the request, its checks, and the club and
// team documents it starts with. The club starts without members; its first administrator joins
// through a one-time invitation created with it (club_create.h). Pure functions.

#include <set>
#include <string>
#include <vector>

#include "base/result.h"
#include "wire/wire_values.h"

namespace troka::cloud {

struct NewClub {
  std::string clubId;  // lower-case letters, digits and "-", 2 to 40, starting with a letter
  std::string name;
  std::string adminEmail;
  std::string teamId = "seniors";  // same form as club ids
  std::string teamName = "Seniors";
  // The club skips the first-run set-up (its administrator goes straight to the application).
  bool setUpDone = false;
};

// Trims and lower-cases what needs it, then checks every field; kInvalidArgument with a French
// message naming the first fault. `reservedIds` are ids no real club may take (demonstration).
Result<NewClub> checkNewClub(NewClub club, const std::set<std::string>& reservedIds);

// The club document (name, defaultTeamId, and onboardingComplete false so its administrator is
// led through the set-up; the application derives short name, brand, colour and logo from the
// name until the set-up sets them) and the team document.
std::vector<PlainDocument> newClubDocuments(const NewClub& club);

}  // namespace troka::cloud
