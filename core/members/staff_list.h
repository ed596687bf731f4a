#pragma once
// The staff band of a team: who is staff of it, in which order, under which label. Pure: the
// member documents come in.

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace troka::members {

struct StaffChip {
  std::string uid;
  std::string firstName, lastName;  // from firstName/lastName, else the legacy `name` split once
  std::string coachRole;            // "head", "assistant", "manager", "other", or ""
  const char* labelKey = "role.coach";
  const char* labelFrench = "Entraîneur";
  std::string email, phone, bio, photo;
  bool admin = false;  // an administrator of the club
};

// The staff of `teamId`: every administrator of the club; the members whose membership of the
// team coaches or administers it; members without memberships who are coaches of the team by
// their `teamIds` (or of every team, without any). Head coaches first, then administrators, then
// assistants, then the others; ties by name, else e-mail.
std::vector<StaffChip> teamStaff(const std::vector<std::pair<std::string, Json>>& docs, const std::string& teamId);

// The fields a staff profile edit merges into the member document (without `updatedAt`), bounded.
struct StaffProfile {
  std::string firstName, lastName, coachRole, email, phone, bio, photo;
};
Json staffProfileFields(const StaffProfile& profile);

}  // namespace troka::members
