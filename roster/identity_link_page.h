#pragma once
// The identity link page of the settings ("rattachement"): which archived seasons each current
// player is found in, the archived players no current player claims, and the entries two
// players claim (to arbitrate by hand). Administrators engrave the checked links into the
// archives; engraving never rewrites an entry that already carries a uid.

#include <map>
#include <set>
#include <string>

#include "roster/identity_links.h"

namespace troka {

class Core;
class Roster;
class Html;

class IdentityLinkPage {
 public:
  IdentityLinkPage(Core& core, Roster& roster);

  // buildIdentityLinks(): the links of the current roster over the cached archives.
  roster::IdentityLinks buildIdentityLinks() const;
  // renderIdentityLinkPage(): the page's content (inside the settings card).
  void renderIdentityLinkPage(Html& h) const;
  // confirmCommitIdentityLinks(): administrators only; asks before engraving the checked links.
  void confirmCommitIdentityLinks();
  // commitIdentityLinks(): engraves each checked season (read fresh from the cloud), updates the
  // changed archives and the cache, then shows the result.
  void commitIdentityLinks();

 private:
  // The checked links: season → uids of the players checked for it.
  std::map<std::string, std::set<std::string>> checkedLinks() const;
  static std::string linkId(const std::string& uid, const std::string& season);

  Core& core_;
  Roster& roster_;
  std::set<std::string> unchecked_;  // linkId of the boxes the user unticked
  bool busy_ = false;
};

}  // namespace troka
