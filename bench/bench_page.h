#pragma once
// What the page benchmarks share: a sink that counts what a core sends, and a page's hello.

#include <cstddef>
#include <string>

#include "core/page_sink.h"

namespace troka::bench {

class CountingSink : public PageSink {
 public:
  void send(std::string message) override {
    bytes += message.size();
    ++messages;
  }
  std::size_t bytes = 0;
  std::size_t messages = 0;
};

inline const std::string kHello =
    R"({"t":"hello","page":"bench","protocol":"http:","hostname":"localhost","path":"/",)"
    R"("query":{},"languages":["fr-FR"]})";

}  // namespace troka::bench
