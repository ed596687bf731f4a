#pragma once
// The team's convocations as this core sees them: the announcements of type "convocation",
// listened to once the team's data is in, and the two writes made on them here — sending one
// (staff) and a player's answer. Lives as long as its core.
//
// An answer rewrites the announcement's `replies`, which everyone's answers and comments share: on
// line it is read and written in one transaction so two players answering at once both count;
// offline it is applied to this device's copy and sent when the network returns. The service
// lets a player change only his own answer (cloud/rules.cc).

#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "calendar/convocations.h"

namespace troka {

class Core;

class ConvocationStore {
 public:
  explicit ConvocationStore(Core& core);
  ~ConvocationStore();

  const std::vector<calendar::Convocation>& all() const { return all_; }

  // Adds the announcement under a new id (its timestamp).
  void send(Json announcement, std::function<void(Status)> done);
  // Sets `answer` in the replies of convocation `id`.
  void answer(const std::string& id, calendar::Reply answer, std::function<void(Status)> done);

 private:
  void listen();

  Core& core_;
  std::vector<calendar::Convocation> all_;
  std::function<void()> stop_;
};

}  // namespace troka
