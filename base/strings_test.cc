#include "base/strings.h"

#include <gtest/gtest.h>

namespace troka {
namespace {

TEST(StringsTest, TrimRemovesAsciiWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::string_view text;
    std::string expected;
  } kCases[] = {
      {"", ""},
      {" \t\n\r\f\v", ""},
      {"  Léa Martin \r\n", "Léa Martin"},
      {"\va  b\f", "a  b"},
      {"x", "x"},
      {"\xC2\xA0nbsp\xC2\xA0", "\xC2\xA0nbsp\xC2\xA0"},  // a no-break space is text, not blank
      {std::string_view("\0 a", 3), std::string("\0 a", 3)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    EXPECT_EQ(trim(c.text), c.expected);
  }
}

TEST(StringsTest, CaseChangesTouchAsciiLettersOnly) {
  const struct {
    std::string_view text;
    std::string lower;
    std::string upper;
  } kCases[] = {
      {"", "", ""},
      {"Coach@Club.FR", "coach@club.fr", "COACH@CLUB.FR"},
      {"Élodie-2 [Ça]", "Élodie-2 [Ça]" /* É and Ç stay */, "ÉLODIE-2 [ÇA]"},
      {"@[`{", "@[`{", "@[`{"},  // the neighbours of A-Z and a-z
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(asciiLower(c.text), c.lower);
    EXPECT_EQ(asciiUpper(c.text), c.upper);
  }
}

TEST(StringsTest, Utf8ValidityRefusesMalformedSequences) {
  const struct {
    std::string_view text;
    bool valid;
  } kCases[] = {
      {"", true},
      {"plain ascii", true},
      {"Léa \xE2\x82\xAC \xF0\x9F\x8F\x80", true},  // é, euro sign, basketball
      {"\xFFx", false},                             // never a UTF-8 byte
      {"\xC3", false},                              // truncated
      {"\xC0\xAF", false},                          // overlong '/'
      {"\xE0\x80\xAF", false},                      // overlong, three bytes
      {"\xED\xA0\x80", false},                      // a surrogate
      {"\xF4\x90\x80\x80", false},                  // past U+10FFFF
      {"a\x80", false},                             // a stray continuation byte
      {std::string_view("a\0b", 3), true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    EXPECT_EQ(isValidUtf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace troka
