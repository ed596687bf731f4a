/*
 * Guards the shipped tables. There must be one table per code, each with exactly the French key
 * set, no blank text and the same placeholder names as French, and a translated table may not
 * mostly repeat the French texts. A second test checks that parseLocaleTable refuses anything but
 * a flat object of texts.
 */
#include "core/i18n/locale_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/i18n/i18n.h"

namespace troka::i18n {
namespace {

// Collects the text between each '{' and the next '}'. It is a rough scan, but both texts go
// through it alike, so a renamed or dropped placeholder still shows.
std::set<std::string> placeholders(std::string_view text) {
  std::set<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    names.emplace(text.substr(open + 1, close - open - 1));
  }
  return names;
}

TEST(LocaleTablesTest, FiveTablesWithTheSameKeysAndRealTexts) {
  const LocaleTables& tables = builtinLocaleTables();
  ASSERT_EQ(tables.all().size(), TROKA_I18N::CODES.size());
  const LocaleTable* french = tables.table("fr");
  ASSERT_NE(french, nullptr);
  ASSERT_FALSE(french->empty());

  for (std::string_view code : TROKA_I18N::CODES) {
    SCOPED_TRACE(code);
    const LocaleTable* table = tables.table(code);
    ASSERT_NE(table, nullptr);
    std::size_t sameAsFrench = 0;
    for (const auto& [key, text] : *french) {
      const auto it = table->find(key);
      if (it == table->end()) {
        ADD_FAILURE() << "missing " << key;
        continue;
      }
      EXPECT_NE(it->second.find_first_not_of(" \t\n"), std::string::npos) << "blank " << key;
      EXPECT_EQ(placeholders(it->second), placeholders(text)) << "placeholders of " << key;
      if (it->second == text) ++sameAsFrench;
    }
    for (const auto& [key, text] : *table) {
      EXPECT_TRUE(french->contains(key)) << "not in French: " << key;
    }
    // A table copied from French instead of translated.
    if (code != "fr") {
      // Fewer than half the texts may equal French: with 100 keys, 50 identical texts fail, since
      // 100 is not below 100.
      EXPECT_LT(sameAsFrench * 2, french->size());
    }
  }
}

TEST(LocaleTablesTest, ParseRefusesWhatIsNotAFlatTableOfTexts) {
  // An empty text parses here; blank texts are refused only by the table test above.
  EXPECT_TRUE(parseLocaleTable(R"({"a.b": "Texte", "c": ""})").ok());
  // An array, a number value, a nested object and truncated JSON.
  for (std::string_view json : {R"(["a"])", R"({"a": 1})", R"({"a": {"b": "c"}})", "{"}) {
    SCOPED_TRACE(json);
    const Result<LocaleTable> table = parseLocaleTable(json);
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.error().code, ErrorCode::kInvalidArgument);
  }
}

}  // namespace
}  // namespace troka::i18n
