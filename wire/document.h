#pragma once
// One stored document: its path, its fields in wire form (see value.h) and its times.

#include <cstdint>
#include <string>

#include "base/json.h"

namespace troka::cloud {

struct Document {
  std::string path;  // relative: "clubs/c1/teams/t1"
  Json fields = Json::object();
  std::int64_t createTime = 0;  // microseconds since the Unix epoch
  std::int64_t updateTime = 0;
};

}  // namespace troka::cloud
