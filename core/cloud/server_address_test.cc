/*
 * Checks parseServerAddress both ways: typed addresses with the one form each becomes, and typed
 * addresses with the key of the check that refuses them.
 */
#include "core/cloud/server_address.h"

#include <gtest/gtest.h>

namespace troka {
namespace {

TEST(ServerAddressTest, WritesGoodAddressesOneWay) {
  const struct {
    const char* typed;
    const char* url;
  } kCases[] = {
      {"", ""},
      {"   ", ""},
      {" https://club.example:8443/ ", "https://club.example:8443"},
      {"HTTP://192.168.1.20:8080", "http://192.168.1.20:8080"},
      {"https://Club.Example", "https://Club.Example"},
      {"http://[::1]:8080//", "http://[::1]:8080"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    auto parsed = parseServerAddress(c.typed);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(*parsed, c.url);
  }
}

// The keys tell which check refused: the scheme, the shape of host and path, or the port's number.
TEST(ServerAddressTest, RefusesWhatNoServerAnswersAt) {
  const struct {
    const char* typed;
    const char* key;
  } kCases[] = {
      {"club.example:8080", "x.fba1e49e"},  // no scheme
      {"ftp://club.example", "x.fba1e49e"},
      {"https://", "x.7e0b56ae"},
      {"https://club.example/app", "x.7e0b56ae"},
      {"https://club example", "x.7e0b56ae"},
      {"https://user@club.example", "x.7e0b56ae"},
      {"https://club.example:", "x.7e0b56ae"},
      {"https://club.example:http", "x.dbbfe7da"},
      {"https://club.example:0", "x.dbbfe7da"},
      {"https://club.example:70000", "x.dbbfe7da"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    auto parsed = parseServerAddress(c.typed);
    // ASSERT_FALSE returns from the whole test, so the cases after a first accepted address go
    // unchecked.
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().code, ErrorCode::kInvalidArgument);
    EXPECT_EQ(parsed.error().reason, c.key);
  }
}

}  // namespace
}  // namespace troka
