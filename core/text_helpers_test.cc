#include "core/text_helpers.h"

#include <gtest/gtest.h>

namespace troka {
namespace {

TEST(StripEmojiTest, RemovesPictographsAndTidiesSpaces) {
  const struct { const char* in; const char* expected; } kCases[] = {
      {"", ""},
      {"Match gagné 🏀🔥 !", "Match gagné !"},
      {"  Bravo\t\t l'équipe  ", "Bravo l'équipe"},
      {"❤️ Merci", "Merci"},                  // heart + variation selector
      {"Famille 👨‍👩‍👧 ok", "Famille ok"},  // joined sequence
      {"Code 1️⃣ fini", "Code 1 fini"},        // key-cap: the digit stays, its marks go
      {"Pouce 👍🏽", "Pouce"},                 // skin-tone modifier
      {"Ligne\nsuivante", "Ligne\nsuivante"},  // line breaks are not collapsed
      {"Équipe à 5 — ça va", "Équipe à 5 — ça va"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(stripEmoji(c.in), c.expected);
  }
}

}  // namespace
}  // namespace troka
