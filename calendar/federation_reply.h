#pragma once
// The answer of the server's federation synchronisation ("syncCalendarFFBB"): whether it ran,
// why not, and what it did. The server reads the federation's calendar for the team, writes the
// calendar document and adds the played matches to the history; the calendar reads the document
// again afterwards. Pure.

#include <string>

#include "base/json.h"

namespace troka::calendar {

struct FederationReply {
  bool success = false;
  std::string message;    // why it did not run, when not a success
  int calendarCount = 0;  // planned matches now in the calendar
  int historyCreated = 0;     // played matches added to the history
  int excludedByHistory = 0;  // played matches the history already held
};

// Reads a reply: a missing or mistyped field reads as false, "" or 0; what is not an object is
// no success.
FederationReply readFederationReply(const Json& reply);

}  // namespace troka::calendar
