#pragma once
// The drafts view ("Saisies en cours"): the matches set aside unfinished, live and film, with
// their resumption and deletion.

#include <string>

namespace troka {

class Core;
class Html;
class LiveMatch;

class DraftsPage {
 public:
  DraftsPage(Core& core, LiveMatch& live);
  void render(Html& h) const;

 private:
  void open(const std::string& key);
  void resume(const std::string& key);      // fetched from the cloud first when only there
  void resumeHere(const std::string& key);
  std::string age(long long savedAt) const;

  Core& core_;
  LiveMatch& live_;
};

}  // namespace troka
