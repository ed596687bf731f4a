/*
 * Table-driven tests of parseQuery and evaluateQuery over five fixed match documents in one
 * collection. run sets the from clause to matches and parses under the history parent with project
 * "p". It returns the result ids in order, so each case gives only its other clauses and the ids
 * it expects. Further tests cover rejected queries and which paths a query covers.
 */
#include "wire/query.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

Json str(const char* s) { return {{"stringValue", s}}; }
Json integer(long long n) { return {{"integerValue", std::to_string(n)}}; }

Document match(const std::string& id, Json fields) {
  return Document{"clubs/c/teams/t/app/history/matches/" + id, std::move(fields), 1, 1};
}

// m1 and m2 hold integer scores, m3 a double score and a null opp, m4 a text score, and m5 no
// score. Only m1 has tags.
std::vector<Document> history() {
  return {
      match("m1", {{"score", integer(60)},
                   {"home", {{"booleanValue", true}}},
                   {"tags", {{"arrayValue", {{"values", {str("cup")}}}}}}}),
      match("m2", {{"score", integer(72)}, {"home", {{"booleanValue", false}}}}),
      match("m3", {{"score", {{"doubleValue", 55.5}}},
                   {"home", {{"booleanValue", true}}},
                   {"opp", {{"nullValue", nullptr}}}}),
      match("m4", {{"score", str("forfeit")}}),
      match("m5", {{"home", {{"booleanValue", false}}}}),
  };
}

Json fieldFilter(const char* field, const char* op, Json value) {
  return {{"fieldFilter", {{"field", {{"fieldPath", field}}}, {"op", op}, {"value", value}}}};
}

std::vector<std::string> ids(const std::vector<Document>& docs) {
  std::vector<std::string> out;
  for (const auto& d : docs) out.push_back(d.path.substr(d.path.rfind('/') + 1));
  return out;
}

Result<std::vector<std::string>> run(Json structured) {
  structured["from"] = Json::array({{{"collectionId", "matches"}}});
  auto q = parseQuery(structured, "p", "clubs/c/teams/t/app/history");
  if (!q) return q.error();
  return ids(evaluateQuery(*q, history()));
}

TEST(QueryTest, FiltersOrderAndLimit) {
  // The IN operand, 60 and 72, which matches m1 and m2.
  const Json kAll = Json::array({integer(60), integer(72)});
  const struct {
    const char* name;
    Json query;
    // In the descending case, m4 leads because text ranks above numbers and m5 is dropped for
    // lacking score; limit 3 then cuts m3 (55.5). In the cursor case, m1 ties 60 and is skipped,
    // m3 sorts before the cursor, m5 lacks score, and m2 and m4 remain.
    std::vector<std::string> expected;
  } kCases[] = {
      {"no filter: name order", Json::object(), {"m1", "m2", "m3", "m4", "m5"}},
      {"equal", {{"where", fieldFilter("home", "EQUAL", {{"booleanValue", true}})}}, {"m1", "m3"}},
      // Range filters keep to one kind (the text score is left out) and order by the field.
      {"greater, implicit order",
       {{"where", fieldFilter("score", "GREATER_THAN", integer(55))}},
       {"m3", "m1", "m2"}},
      {"not equal skips missing and null fields",
       {{"where", fieldFilter("opp", "NOT_EQUAL", str("x"))}},
       {}},
      {"in",
       {{"where", fieldFilter("score", "IN", {{"arrayValue", {{"values", kAll}}}})}},
       {"m1", "m2"}},
      {"array contains", {{"where", fieldFilter("tags", "ARRAY_CONTAINS", str("cup"))}}, {"m1"}},
      {"is null",
       {{"where", {{"unaryFilter", {{"field", {{"fieldPath", "opp"}}}, {"op", "IS_NULL"}}}}}},
       {"m3"}},
      {"order desc drops docs without the field, then limit",
       {{"orderBy",
         Json::array({{{"field", {{"fieldPath", "score"}}}, {"direction", "DESCENDING"}}})},
        {"limit", 3}},
       {"m4", "m2", "m1"}},
      {"or",
       {{"where",
         {{"compositeFilter",
           {{"op", "OR"},
            {"filters", Json::array({fieldFilter("score", "EQUAL", integer(72)),
                                     fieldFilter("score", "EQUAL", str("forfeit"))})}}}}}},
       {"m2", "m4"}},
      {"start after a cursor",
       {{"orderBy", Json::array({{{"field", {{"fieldPath", "score"}}}}})},
        {"startAt", {{"values", Json::array({integer(60)})}, {"before", false}}}},
       {"m2", "m4"}},
      {"limit as wrapper object with offset",
       {{"limit", {{"value", 2}}}, {"offset", 1}},
       {"m2", "m3"}},
  };
  for (const auto& c : kCases) {
    // ASSERT_TRUE returns from the whole test on the first parse failure, and SCOPED_TRACE labels
    // it with the case name.
    SCOPED_TRACE(c.name);
    auto result = run(c.query);
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(*result, c.expected);
  }
}

TEST(QueryTest, RejectsMalformedQueries) {
  // In order: unknown operator, IN without an array, negative limit, unknown direction, and
  // unknown top-level key; each must give kInvalidArgument.
  const Json kBad[] = {
      {{"where", fieldFilter("score", "LIKE", integer(1))}},
      {{"where", fieldFilter("score", "IN", integer(1))}},
      {{"limit", -1}},
      {{"orderBy",
        Json::array({{{"field", {{"fieldPath", "score"}}}, {"direction", "SIDEWAYS"}}})}},
      {{"unknown", 1}},
  };
  for (const Json& bad : kBad) {
    SCOPED_TRACE(bad.dump());
    auto result = run(bad);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::kInvalidArgument);
  }
  // run always sets a from clause, so the empty-from case calls parseQuery directly.
  EXPECT_FALSE(parseQuery({{"from", Json::array()}}, "p", "").ok());
}

TEST(QueryTest, CoversOnlyItsCollection) {
  auto q = parseQuery({{"from", Json::array({{{"collectionId", "matches"}}})}}, "p",
                      "clubs/c/teams/t/app/history");
  ASSERT_TRUE(q.ok());
  EXPECT_TRUE(q->coversPath("clubs/c/teams/t/app/history/matches/m1"));
  // A sibling team's collection and a subcollection below a match both lie outside a query without
  // allDescendants.
  EXPECT_FALSE(q->coversPath("clubs/c/teams/t2/app/history/matches/m1"));
  EXPECT_FALSE(q->coversPath("clubs/c/teams/t/app/history/matches/m1/sub/x"));
}

}  // namespace
}  // namespace troka::cloud
