/*
 * Checks parseJsonWithin at a limit of 8. Eight levels parse and nine are refused, brackets inside
 * strings are not counted, and truncated or 100,000-deep text gives nullopt.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <string>

namespace troka {
namespace {

// Builds `depth` '[' followed by `depth` ']', so 3 gives "[[[]]]".
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonTest, ParseWithinRefusesTextNestedPastTheLimit) {
  const struct {
    std::string text;
    bool parsed;
  } kCases[] = {
      {"1", true},
      {nestedArrays(8), true},
      {nestedArrays(9), false},
      {"{\"a\":{\"b\":[[[[[[1]]]]]]}}", true},           // eight levels
      {"{\"a\":{\"b\":[[[[[[[1]]]]]]]}}", false},        // nine
      {"[\"[[[[[[[[[[[[\", \"\\\"[[[[[[[[[[\"]", true},  // brackets inside strings do not count
      {"[1,", false},
      {std::string(100000, '['), false},
  };
  for (const auto& c : kCases) {
    // Only the first 40 characters go into the trace, so the 100,000-byte case stays readable.
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(parseJsonWithin(c.text, 8).has_value(), c.parsed);
  }
}

}  // namespace
}  // namespace troka
