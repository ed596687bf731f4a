/*
 * Tests the pure functions of value.h: the cross-kind sort order and query equality, normalization
 * of typed values and rejection of malformed ones, timestamp formatting and parsing, and
 * field-path parsing together with nested reads, writes and removals. The small helpers build wire
 * values so the tables stay readable.
 */
#include "wire/value.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

// integer() writes its number as decimal text, the same canonical form normalizeValue() produces,
// so normalized output can be compared with EXPECT_EQ directly.
Json str(const char* s) { return {{"stringValue", s}}; }
Json integer(long long n) { return {{"integerValue", std::to_string(n)}}; }
Json dbl(double d) { return {{"doubleValue", d}}; }

TEST(ValueTest, CrossKindOrderFollowsThePlatform) {
  // Each row sorts strictly before the next.
  const Json kOrdered[] = {
      {{"nullValue", nullptr}},
      {{"booleanValue", false}},
      {{"booleanValue", true}},
      {{"doubleValue", "NaN"}},
      integer(-5),
      dbl(1.5),
      integer(2),
      {{"timestampValue", "2024-01-01T00:00:00.000000Z"}},
      str("B"),
      str("a"),
      {{"bytesValue", "AA=="}},
      {{"referenceValue", "projects/p/databases/(default)/documents/a/b"}},
      {{"referenceValue", "projects/p/databases/(default)/documents/a-c/b"}},  // segment order
      {{"geoPointValue", {{"latitude", 1.0}, {"longitude", 2.0}}}},
      {{"arrayValue", {{"values", {integer(1)}}}}},
      {{"arrayValue", {{"values", {integer(1), integer(0)}}}}},
      {{"mapValue", {{"fields", {{"a", integer(1)}}}}}},
  };
  // Each row is compared only with the next, in both directions, so a pair that ties or sorts
  // backwards fails with the trace naming both values.
  for (std::size_t i = 0; i + 1 < std::size(kOrdered); ++i) {
    SCOPED_TRACE(kOrdered[i].dump() + " < " + kOrdered[i + 1].dump());
    EXPECT_LT(compareValues(kOrdered[i], kOrdered[i + 1]), 0);
    EXPECT_GT(compareValues(kOrdered[i + 1], kOrdered[i]), 0);
  }
  // Integer 3 and double 3.0 are equal by value across number kinds, while NaN, although it has a
  // place in the order (first among numbers), never equals itself under query equality.
  EXPECT_TRUE(valuesEqual(integer(3), dbl(3.0)));
  EXPECT_FALSE(valuesEqual(dbl(NAN), dbl(NAN)));
}

TEST(ValueTest, NormalizesAndRejects) {
  // The input uses non-canonical forms: a JSON number for integerValue, a timestamp with a +02:00
  // offset and half a second, and "NULL_VALUE" text for null. The expectations show them rewritten
  // to "7", 08:00 UTC with six fractional digits, and JSON null.
  auto fields =
      normalizeFields({{"n", {{"integerValue", 7}}},
                       {"t", {{"timestampValue", "2024-03-01T10:00:00.5+02:00"}}},
                       {"m", {{"mapValue", {{"fields", {{"x", {{"nullValue", "NULL_VALUE"}}}}}}}}}},
                      "");
  ASSERT_TRUE(fields.ok());
  EXPECT_EQ((*fields)["n"], integer(7));
  EXPECT_EQ((*fields)["t"]["timestampValue"], "2024-03-01T08:00:00.500000Z");
  EXPECT_TRUE((*fields)["m"]["mapValue"]["fields"]["x"]["nullValue"].is_null());

  // Each entry is malformed in one way: non-numeric integer text, a number where text is expected,
  // unparseable timestamp text, an unknown kind, two kinds in one value, an array value holding
  // another array value, and a bare JSON number with no kind.
  const Json kBad[] = {
      {{"x", {{"integerValue", "12a"}}}},
      {{"x", {{"stringValue", 3}}}},
      {{"x", {{"timestampValue", "yesterday"}}}},
      {{"x", {{"unknownValue", 1}}}},
      {{"x", {{"stringValue", "a"}, {"integerValue", "1"}}}},
      {{"x", {{"arrayValue", {{"values", {{{"arrayValue", Json::object()}}}}}}}}},
      {{"x", 5}},
  };
  for (const Json& bad : kBad) {
    SCOPED_TRACE(bad.dump());
    auto result = normalizeFields(bad, "");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::kInvalidArgument);
  }
}

TEST(ValueTest, TimestampsRoundTrip) {
  EXPECT_EQ(formatTimestamp(0), "1970-01-01T00:00:00.000000Z");
  // One microsecond before the epoch falls in the previous second, so the fraction reads 999999
  // rather than a negative remainder.
  EXPECT_EQ(formatTimestamp(-1), "1969-12-31T23:59:59.999999Z");
  // Digits past the sixth are dropped rather than rounded: .123456789 would round to .123457 but
  // compares equal to .123456.
  EXPECT_EQ(parseTimestamp("2024-05-01T10:00:00.123456789Z"),
            parseTimestamp("2024-05-01T10:00:00.123456Z"));
  EXPECT_EQ(*parseTimestamp(formatTimestamp(1714557600123456)), 1714557600123456);
  // A space in place of the T separator, and month 13, are both refused.
  EXPECT_FALSE(parseTimestamp("2024-05-01 10:00:00Z"));
  EXPECT_FALSE(parseTimestamp("2024-13-01T10:00:00Z"));
}

TEST(ValueTest, FieldPathsAndNestedEdits) {
  EXPECT_EQ(*parseFieldPath("a.b.c"), (std::vector<std::string>{"a", "b", "c"}));
  // Backquotes keep a dot inside one segment, and a backslash escapes a backquote within them.
  EXPECT_EQ(*parseFieldPath("`odd.name`.x"), (std::vector<std::string>{"odd.name", "x"}));
  EXPECT_EQ(*parseFieldPath("`back\\`tick`"), (std::vector<std::string>{"back`tick"}));
  EXPECT_FALSE(parseFieldPath("").ok());
  EXPECT_FALSE(parseFieldPath("a..b").ok());
  EXPECT_FALSE(parseFieldPath("`open").ok());

  Json fields = {{"a", integer(1)}};
  // The missing maps m and n are created on the way down.
  setFieldAt(fields, {"m", "n", "o"}, str("deep"));
  ASSERT_NE(fieldAt(fields, {"m", "n", "o"}), nullptr);
  EXPECT_EQ(*fieldAt(fields, {"m", "n", "o"}), str("deep"));
  // A path that runs through a non-map gives nullptr, not an error.
  EXPECT_EQ(fieldAt(fields, {"a", "x"}), nullptr);  // a is not a map
  removeFieldAt(fields, {"m", "n", "o"});
  EXPECT_EQ(fieldAt(fields, {"m", "n", "o"}), nullptr);
  // Removing the leaf leaves its now-empty parent map n in place.
  EXPECT_NE(fieldAt(fields, {"m", "n"}), nullptr);
}

}  // namespace
}  // namespace troka::cloud
