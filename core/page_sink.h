#pragma once
// Where a core's messages to its page go: a WebSocket frame in the browser host, a script
// message in the desktop shell, a recorder in tests. Called on the core's executor only.

#include <string>

namespace troka {

class PageSink {
 public:
  virtual ~PageSink() = default;
  // Sends one page-protocol message (JSON text).
  virtual void send(std::string message) = 0;
};

}  // namespace troka
