/*
 * Checks the update rules with table-driven cases. It covers version precedence through
 * isNewerVersion, the characters displayVersion keeps and the exact dialog texts. It also covers
 * the progress arithmetic, including totals whose percent product passes 64 bits.
 */
#include "shell/update/release.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace troka::shell {
namespace {

TEST(ReleaseTest, NewerVersionsFollowSemanticPrecedence) {
  // The rows cover equal, lower and higher numbers, pre-release order, ignored build metadata and
  // a "v" prefix. They also include inputs that must not parse: two parts, a space, a leading zero
  // and empty text.
  const struct {
    const char* offered;
    const char* current;
    bool newer;
  } kCases[] = {
      {"1.1.22", "1.1.22", false},
      {"1.1.21", "1.1.22", false},
      {"1.1.23", "1.1.22", true},
      {"1.10.0", "1.9.9", true},
      {"2.0.0-rc.1", "1.1.22", true},
      {"2.0.0-rc.1", "2.0.0", false},
      {"2.0.0", "2.0.0-rc.1", true},
      {"2.0.0-rc.10", "2.0.0-rc.9", true},
      {"2.0.0-rc.1", "2.0.0-beta.7", true},
      {"2.0.0-alpha.beta", "2.0.0-alpha.1", true},
      {"2.0.0-alpha.1", "2.0.0-alpha", true},
      {"1.1.22+build.9", "1.1.22", false},
      {"v1.2.0", "1.1.22", true},
      {"1.2", "1.1.22", false},
      {"1.2.0 beta", "1.1.22", false},
      {"01.2.0", "1.1.22", false},
      {"", "1.1.22", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.offered) + " vs " + c.current);
    EXPECT_EQ(isNewerVersion(c.offered, c.current), c.newer);
  }
}

TEST(ReleaseTest, DisplayVersionKeepsOnlySafeCharacters) {
  // The 40-letter row shows the 32-character cap: "1.2.3-" uses 6, leaving 26 letters. "é" is
  // dropped because its bytes are not ASCII.
  const struct {
    std::string version;
    std::string shown;
  } kCases[] = {
      {"2.0.0-rc.1+build.5", "2.0.0-rc.1+build.5"},
      {"1.2.0 beta", "1.2.0beta"},
      {"<b>'1.2\"/3'</b>", "b1.23b"},
      {"1.2.3-" + std::string(40, 'a'), "1.2.3-" + std::string(26, 'a')},
      {"é1.0", "1.0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(displayVersion(c.version), c.shown);
  }
}

TEST(ReleaseTest, DialogTexts) {
  // Whitespace-only notes fall back to the default line; other notes are trimmed.
  EXPECT_EQ(offerText("1.2.0", "  \n\t "),
            "Une nouvelle version de TROKA (1.2.0) est disponible.\n\n"
            "Améliorations et corrections.\n\nInstaller maintenant ? L'application redémarrera.");
  EXPECT_EQ(offerText("1.2.0", "\n Nouveau tableau de bord \n"),
            "Une nouvelle version de TROKA (1.2.0) est disponible.\n\n"
            "Nouveau tableau de bord\n\nInstaller maintenant ? L'application redémarrera.");
  EXPECT_EQ(updateFailureText("signature invalide", "https://troka.app"),
            "La mise à jour n'a pas pu être installée.\n\nsignature invalide\n\n"
            "Réessaie plus tard ou télécharge la dernière version sur https://troka.app.");
}

TEST(ReleaseTest, ProgressMovesOncePerWholePercent) {
  UpdateProgress progress;
  std::vector<int> shown;

  // 1000 bytes arrive in 3-byte chunks, the last one 1 byte, for 334 calls. The first call gives 3
  // × 100 ÷ 1000 = 0, which is still reported, and the last reaches 100.
  for (std::uint64_t sent = 0; sent < 1000; sent += 3) {
    if (auto p = progress.onChunk(std::min<std::uint64_t>(3, 1000 - sent), 1000)) {
      shown.push_back(*p);
    }
  }

  EXPECT_LE(shown.size(), 101u);
  // A set of the same size shows that no percent was reported twice.
  EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), shown.size());
  EXPECT_EQ(shown.front(), 0);
  EXPECT_EQ(shown.back(), 100);
  EXPECT_EQ(progress.downloaded(), 1000u);
}

TEST(ReleaseTest, UnknownOrZeroTotalShowsNothing) {
  UpdateProgress progress;

  EXPECT_EQ(progress.onChunk(500, std::nullopt), std::nullopt);
  EXPECT_EQ(progress.onChunk(500, 0), std::nullopt);
  // Bytes are counted even when no percent can be shown.
  EXPECT_EQ(progress.downloaded(), 1000u);
}

TEST(ReleaseTest, PercentStaysExactWhereTheProductOverflows64Bits) {
  const std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

  EXPECT_EQ(percentOf(1ull << 62, 1ull << 63), 50);  // a saturated product would give 1
  // kMax is odd, so kMax / 2 is just under half and rounds down to 49.
  EXPECT_EQ(percentOf(kMax / 2, kMax), 49);
  EXPECT_EQ(percentOf(kMax, kMax), 100);
  // A done count beyond the total is capped at 100.
  EXPECT_EQ(percentOf(2000, 1000), 100);
  EXPECT_EQ(percentOf(999, 1000), 99);
}

}  // namespace
}  // namespace troka::shell
