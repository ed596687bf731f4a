/*
 * Pure helpers that turn a signed-in person and the team's member documents into messaging
 * identities: a read key, a signing name, and each roster player's linked accounts.
 */
#include "messaging/people.h"

#include <algorithm>

namespace troka::messaging {

std::string readerKey(const Viewer& viewer) {
  if (!viewer.uid.empty()) return viewer.uid;
  if (viewer.staff) return "__coach__";
  // A viewer with no account, not staff and no player id gets "p0".
  return "p" + std::to_string(viewer.playerId.value_or(0));
}

std::string myName(bool staff, const std::string& rosterName, const std::string& storedName,
                   const std::string& coachName) {
  if (!staff) {
    if (!rosterName.empty()) return rosterName;
    if (!storedName.empty()) return storedName;
    return "Membre";
  }
  if (coachName.empty()) return "Coach";
  // The first character, whole even when it takes several bytes.
  std::size_t length = 1;
  // UTF-8 continuation bytes have the form 10xxxxxx, so for "É" (0xC3 0x89) the loop stops at
  // length 2; only a one-byte initial goes through toupper.
  while (length < coachName.size() &&
         (static_cast<unsigned char>(coachName[length]) & 0xC0) == 0x80)
    ++length;
  std::string initial = coachName.substr(0, length);
  if (length == 1)
    initial[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(initial[0])));
  return "Coach " + initial;
}

AccountMap accountMap(const std::vector<MemberLink>& members) {
  AccountMap out;
  for (const MemberLink& m : members) {
    // Links without a player or an account, or with the literal account "null", are skipped.
    if (!m.playerId || m.uid.empty() || m.uid == "null") continue;
    auto& uids = out[*m.playerId];
    if (std::find(uids.begin(), uids.end(), m.uid) == uids.end()) uids.push_back(m.uid);
  }
  return out;
}

}  // namespace troka::messaging
