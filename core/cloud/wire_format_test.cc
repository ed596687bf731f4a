/*
 * Pins the commit form encodeWrite gives each kind of write, the inputs it refuses, and the shape
 * and key of an encoded query.
 */
#include "core/cloud/wire_format.h"

#include <gtest/gtest.h>

namespace troka {
namespace {

const std::string kName = "projects/p/databases/(default)/documents/a/d";

TEST(WireFormatTest, WritesInCommitForm) {
  // In the merged set the increment leaves no field and no mask path, and mask paths follow the
  // order items() visits keys, "m.`odd key`" before "m.x".
  const struct {
    const char* name;
    Write write;
    // The last case lists archivedBy before readBy though the data names readBy first, again by
    // items() order, and the deleted "acks.u1" is only masked.
    Json expected;
  } kCases[] = {
      {"whole set", Write::set("a/d", {{"n", 3}, {"at", serverTimestamp()}}),
       {{"update", {{"name", kName}, {"fields", {{"n", {{"integerValue", "3"}}}}}}},
        {"updateTransforms",
         Json::array({{{"fieldPath", "at"}, {"setToServerValue", "REQUEST_TIME"}}})}}},
      {"merged set masks leaves",
       Write::set("a/d", {{"m", {{"x", 1}, {"odd key", true}}}, {"c", incrementBy(std::int64_t{2})}},
                  true),
       {{"update",
         {{"name", kName},
          {"fields",
           {{"m",
             {{"mapValue",
               {{"fields", {{"odd key", {{"booleanValue", true}}}, {"x", {{"integerValue", "1"}}}}}}}}}}}}},
        {"updateMask", {{"fieldPaths", {"m.`odd key`", "m.x"}}}},
        {"updateTransforms", Json::array({{{"fieldPath", "c"}, {"increment", {{"integerValue", "2"}}}}})}}},
      {"update of dotted fields",
       Write::update("a/d", {{"stats.pts", 12}}),
       {{"update",
         {{"name", kName},
          {"fields", {{"stats", {{"mapValue", {{"fields", {{"pts", {{"integerValue", "12"}}}}}}}}}}}}},
        {"updateMask", {{"fieldPaths", {"stats.pts"}}}},
        {"currentDocument", {{"exists", true}}}}},
      {"delete", Write::remove("a/d"), {{"delete", kName}}},
      {"array union and removal, a removed field",
       Write::update("a/d", {{"readBy", arrayUnion({"u1"})},
                             {"archivedBy", arrayRemove({"u1"})},
                             {"acks.u1", deleteField()}}),
       {{"update", {{"name", kName}, {"fields", Json::object()}}},
        {"updateMask", {{"fieldPaths", {"acks.u1"}}}},
        {"currentDocument", {{"exists", true}}},
        {"updateTransforms",
         Json::array({{{"fieldPath", "archivedBy"},
                       {"removeAllFromArray", {{"values", {{{"stringValue", "u1"}}}}}}},
                      {{"fieldPath", "readBy"},
                       {"appendMissingElements", {{"values", {{{"stringValue", "u1"}}}}}}}})}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto encoded = encodeWrite(c.write, "p");
    ASSERT_TRUE(encoded.ok()) << encoded.error().message;
    // The dump shows the whole encoding when it differs.
    EXPECT_EQ(*encoded, c.expected) << encoded->dump();
  }
  // A one-segment path names a collection and is refused, as is "a//d" with its empty segment.
  EXPECT_FALSE(encodeWrite(Write::set("a", {}), "p").ok());        // a collection
  EXPECT_FALSE(encodeWrite(Write::set("a//d", {}), "p").ok());
  // Set data must be an object.
  EXPECT_FALSE(encodeWrite(Write::set("a/d", Json::array()), "p").ok());
}

TEST(WireFormatTest, QueriesAndNames) {
  // One equality filter, sent bare; the orderBy pair {"id", true} is descending; limit 30.
  QuerySpec q{"clubs/c/teams/t/app/history/matches", {{"season", "==", "2025-2026"}},
              {{"id", true}}, 30};
  EXPECT_EQ(queryParent(q), "clubs/c/teams/t/app/history");
  const Json sq = encodeQuery(q);
  EXPECT_EQ(sq["from"][0]["collectionId"], "matches");
  EXPECT_EQ(sq["where"]["fieldFilter"]["op"], "EQUAL");
  EXPECT_EQ(sq["orderBy"][0]["direction"], "DESCENDING");
  EXPECT_EQ(sq["limit"], 30);
  // Dropping only the filter changes the key, so the two queries' cached results stay apart.
  EXPECT_NE(queryKey(q), queryKey(QuerySpec{q.collection, {}, {{"id", true}}, 30}));
  // documentName and pathOfDocumentName round-trip a path.
  EXPECT_EQ(pathOfDocumentName(documentName("p", "a/b/c/d")), "a/b/c/d");
}

}  // namespace
}  // namespace troka
