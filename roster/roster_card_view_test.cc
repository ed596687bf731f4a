/*
 * Checks that a roster card renders from its RosterCard alone: its id, escaped name, number, and
 * no edit button or image for a non-staff card. For staff it checks the edit and share labels and
 * that a script address never reaches the output.
 */
#include "roster/roster_card_view.h"

#include <gtest/gtest.h>

#include "base/html.h"
#include "core/i18n/i18n.h"

namespace troka {
namespace {

// A fresh text table and builder per call; the default table yields the French fallback texts the
// assertions look for.
std::string card(const RosterCard& c) {
  TROKA_I18N texts;
  Html h;
  renderRosterCard(h, c, texts);
  return h.take();
}

TEST(RosterCardViewTest, RendersFromItsStateAloneWithUserTextEscaped) {
  const std::string html = card({"7", "<b>Léo</b> Martin", "Pivot (5)", "", false});
  EXPECT_NE(html.find("id=\"roster-card-7\""), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;Léo&lt;/b&gt; Martin"), std::string::npos);
  EXPECT_NE(html.find("#7"), std::string::npos);
  EXPECT_EQ(html.find("roster-edit"), std::string::npos);  // not for players
  EXPECT_EQ(html.find("<img"), std::string::npos);

  const std::string staff = card({"7", "Léo", "", "javascript:alert(1)", true});
  EXPECT_NE(staff.find(">Éditer<"), std::string::npos);
  EXPECT_NE(staff.find(">Partager<"), std::string::npos);
  EXPECT_EQ(staff.find("javascript:"), std::string::npos);  // an unsafe address never reaches src
}

}  // namespace
}  // namespace troka
