/*
 * Tests LanguagePicker through TestCore page clicks, checking the stored language, the bus events,
 * the deferred reload and the rendered page. The fixture records the persist-match and
 * language-changed bus events in arrival order. It opens the picker and then empties the sent
 * messages, so reloaded() sees only what later clicks cause.
 */
#include "core/language_picker.h"

#include <gtest/gtest.h>

#include "core/core_test_support.h"
#include "core/dialogs.h"

namespace troka {
namespace {

using testing_support::TestCore;
using namespace std::chrono_literals;

struct PickerFixture {
  PickerFixture() {
    t.hello();
    t.core->bus().on("troka:persist-match", [this](const Json&) { events.push_back("persist"); });
    t.core->bus().on("troka-lang-changed", [this](const Json& d) { events.push_back(d["code"]); });
    t.core->languagePicker().open();
    t.sink.messages.clear();
  }
  bool reloaded() const {
    for (const auto& m : t.sent("cmd")) {
      if (m["name"] == "reload") return true;
    }
    return false;
  }
  TestCore t;
  std::vector<std::string> events;
};

TEST(LanguagePickerTest, ChoosingAnotherLanguageStoresItAndReloads) {
  PickerFixture f;
  f.t.click("language-choose", {{"code", "en"}});
  EXPECT_EQ(f.t.core->i18n().getLang(), "en");
  EXPECT_EQ(f.t.store->get("troka_lang"), "en");
  // The language-changed event arrives before the persist-match event.
  EXPECT_EQ(f.events, (std::vector<std::string>{"en", "persist"}));
  // No reload is sent right after the click; it appears only once 60 ms of scheduler time have
  // passed.
  EXPECT_FALSE(f.reloaded());
  f.t.scheduler.advance(60ms);
  EXPECT_TRUE(f.reloaded());
}

TEST(LanguagePickerTest, ActiveOrUnknownLanguageDoesNothing) {
  PickerFixture f;
  f.t.click("language-choose", {{"code", "fr"}});
  f.t.click("language-choose", {{"code", "de"}});
  f.t.scheduler.advance(1s);
  EXPECT_TRUE(f.events.empty());
  EXPECT_FALSE(f.reloaded());
  // Not even an entry for troka_lang is written.
  EXPECT_FALSE(f.t.store->get("troka_lang"));
}

TEST(LanguagePickerTest, DuringAMatchTheUserConfirmsFirst) {
  PickerFixture f;
  // A stored ongoing match with ended false makes Core's default matchInProgress report a running
  // match.
  ASSERT_TRUE(f.t.store->set("zolt_ongoing_match", R"({"ended":false,"scoreUs":12})"));
  f.t.click("language-choose", {{"code", "it"}});
  EXPECT_TRUE(f.t.core->dialogs().confirmOpen());
  EXPECT_EQ(f.t.core->i18n().getLang(), "fr");
  EXPECT_NE(f.t.html("#troka-root").find("Un match est en cours."), std::string::npos);

  f.t.click("confirm-no");  // declining leaves everything unchanged
  EXPECT_EQ(f.t.core->i18n().getLang(), "fr");

  // After declining, choosing again reopens the confirm dialog; accepting it applies the switch
  // and schedules the reload.
  f.t.click("language-choose", {{"code", "it"}});
  f.t.click("confirm-yes");
  EXPECT_EQ(f.t.core->i18n().getLang(), "it");
  f.t.scheduler.advance(60ms);
  EXPECT_TRUE(f.reloaded());
}

TEST(LanguagePickerTest, AnEndedMatchIsNotRunning) {
  PickerFixture f;
  // ended true means no match is running, so the switch happens without a dialog.
  ASSERT_TRUE(f.t.store->set("zolt_ongoing_match", R"({"ended":true})"));
  f.t.click("language-choose", {{"code", "es"}});
  EXPECT_FALSE(f.t.core->dialogs().confirmOpen());
  EXPECT_EQ(f.t.core->i18n().getLang(), "es");
}

TEST(LanguagePickerTest, PageListsEveryLanguageWithTheActiveOneMarked) {
  PickerFixture f;
  f.t.core->flush();
  const std::string html = f.t.html("#troka-root");
  EXPECT_NE(html.find("id=\"settings-page-language\""), std::string::npos);
  EXPECT_NE(html.find("id=\"settings-language-list\""), std::string::npos);
  std::size_t last = 0;
  for (const char* name : {"Français", "English", "Español", "Italiano", "Türkçe"}) {
    const auto at = html.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    // Strictly increasing positions prove the five names appear in picker order.
    EXPECT_GT(at, last) << name << " out of picker order";
    last = at;
  }
  // The data-args JSON appears HTML-escaped inside the attribute.
  EXPECT_NE(html.find("class=\"lang-option active\" data-action=\"language-choose\" "
                      "data-args=\"{&quot;code&quot;:&quot;fr&quot;}\""),
            std::string::npos);
  EXPECT_NE(html.find("id=\"settings-language-current\">Français<"), std::string::npos);
  for (const char* code : {"fr", "en", "es", "it", "tr"}) EXPECT_FALSE(flagSvg(code).empty());
  // A code without a drawing gets an empty string.
  EXPECT_TRUE(flagSvg("de").empty());
}

}  // namespace
}  // namespace troka
