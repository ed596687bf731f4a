/*
 * Exercises the translation layer: language choice at start, parsing of host languages, plural
 * selection by each language's rules, the lookup chains of t and trokaT, placeholder filling, and
 * the hook calls setLang makes. Most tests build their own TROKA_I18N over the shipped tables, add
 * texts with registerTable and switch languages with noReload. A Recorder turns each hook call
 * into one line of text, so the order of store, event, persist and reload can be compared as a
 * whole.
 */
#include "core/i18n/i18n.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/i18n/host_languages.h"

namespace troka {
namespace {

TEST(DetectTest, StoredChoiceThenHostLanguagesThenFrench) {
  const struct {
    std::optional<std::string_view> stored;
    std::vector<std::string> hosts;
    std::string expected;
  } kCases[] = {
      {"de", {"de-DE", "es-MX"}, "es"},  // a stored language we do not ship is ignored
      {"it", {"es-MX"}, "it"},
      {std::nullopt, {"TR-tr"}, "tr"},  // store unreadable; host tags are case-insensitive
      {"EN", {}, "fr"},                 // stored codes are exact
      {std::nullopt, {"pt-BR", "de"}, "fr"},
      {"", {"en_GB"}, "fr"},  // only "-" separates a region
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.stored.value_or("<none>") << " / " << c.hosts.size());
    EXPECT_EQ(TROKA_I18N::detect(c.stored, c.hosts), c.expected);
  }

  TROKA_I18N i18n;
  const std::vector<std::string> hosts = {"de-DE", "es-MX"};
  // init runs detect and activates its result: the stored "de" is not shipped, so the first
  // shipped host language, es-MX, gives "es".
  EXPECT_EQ(i18n.init("de", hosts), "es");
  EXPECT_EQ(i18n.getLang(), "es");
  // The locale comes from LANGS for the chosen code, not from the host tag, so es-MX still yields
  // es-ES.
  EXPECT_EQ(i18n.locale(), "es-ES");
}

TEST(HostLanguagesTest, AcceptLanguageByQualityAndPosixLocales) {
  // Tags come out by quality, highest first: de-DE has the implicit 1, es-MX 0.95 and de 0.9; the
  // wildcard, the q=0 entry and the unreadable q=x entry are dropped.
  EXPECT_EQ(i18n::parseAcceptLanguage("de-DE,de;q=0.9, es-MX;q=0.95,*;q=0.5,en;q=0,it;q=x"),
            (std::vector<std::string>{"de-DE", "es-MX", "de"}));
  EXPECT_EQ(i18n::parseAcceptLanguage(""), std::vector<std::string>{});
  // A POSIX locale loses its codeset and modifier and "_" becomes "-"; the C locale gives an empty
  // tag.
  EXPECT_EQ(i18n::languageTagFromPosixLocale("fr_FR.UTF-8@euro"), "fr-FR");
  EXPECT_EQ(i18n::languageTagFromPosixLocale("tr"), "tr");
  EXPECT_EQ(i18n::languageTagFromPosixLocale("C.UTF-8"), "");
}

TEST(LookupTest, PluralFormsFromTheLanguagesRules) {
  TROKA_I18N i18n;
  EXPECT_EQ(i18n.t("p.sessions", {{"n", 1}}), "1 séance");
  EXPECT_EQ(i18n.t("p.sessions", {{"n", 3}}), "3 séances");
  // Without a numeric n no plural form is tried, and no table has the bare stem, so the key itself
  // comes back.
  EXPECT_EQ(i18n.t("p.sessions"), "p.sessions");  // only the plural forms exist

  // Categories that a plain "1 is one" rule would get wrong: French puts 0 and 1.5 in "one",
  // English and Turkish do not.
  i18n::LocaleTable probe = {{"k__one", "one {n}"}, {"k__other", "other {n}"}};
  // The same two forms go into three languages, so only each language's plural rule decides which
  // one is shown.
  for (std::string_view code : {"fr", "en", "tr"}) i18n.registerTable(code, probe);
  const struct {
    std::string_view lang;
    double n;
    std::string expected;
  } kCases[] = {
      {"fr", 0, "one 0"},   {"fr", 1.5, "one 1.5"}, {"fr", 2, "other 2"},
      {"en", 0, "other 0"}, {"en", 1, "one 1"},     {"en", 1.5, "other 1.5"},
      {"tr", 1, "one 1"},   {"tr", 2, "other 2"},   {"tr", 0, "other 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.lang << " n=" << c.n);
    ASSERT_TRUE(i18n.setLang(c.lang, {.noReload = true}));
    EXPECT_EQ(i18n.t("k", {{"n", c.n}}), c.expected);
  }

  ASSERT_TRUE(i18n.setLang("en", {.noReload = true}));
  EXPECT_EQ(i18n.t("p.sessions", {{"n", 3}}), "3 sessions");
  // Only "other" exists: it serves every category. A text n selects nothing.
  i18n.registerTable("en", {{"only__other", "{n} items"}, {"only", "items"}});
  // English puts 1 in "one", but there is no "__one" form, so "__other" answers and the plain
  // "only" text is not reached.
  EXPECT_EQ(i18n.t("only", {{"n", 1}}), "1 items");
  // A text value for n is not numeric, so plural forms are skipped and the plain key answers.
  EXPECT_EQ(i18n.t("only", {{"n", "1"}}), "items");
}

TEST(LookupTest, ActiveTableThenFrenchThenKeyWithPlaceholders) {
  TROKA_I18N i18n;
  i18n.registerTable("fr", {{"demo.onlyFr", "Seulement {who}"}});
  i18n.registerTable("en", {{"common.save", "Store"}});
  ASSERT_TRUE(i18n.setLang("en", {.noReload = true}));

  // registerTable has overwritten the shipped English text of common.save.
  EXPECT_EQ(i18n.t("common.save"), "Store");  // a later registration overwrites
  EXPECT_EQ(i18n.t("common.cancel"), "Cancel");
  // The key is absent from English, so the French registration answers, with {who} filled.
  EXPECT_EQ(i18n.t("demo.onlyFr", {{"who", "Léa"}}), "Seulement Léa");
  EXPECT_EQ(i18n.t("demo.missing"), "demo.missing");
  EXPECT_EQ(i18n.t(""), "");
  EXPECT_EQ(TROKA_I18N().t("common.save"), "Enregistrer");  // registrations stay in their page
}

TEST(PlaceholderTest, FillsOnlyPresentNamesAndFormatsNumbersPlainly) {
  // Each case calls fillPlaceholders with the same params. Numbers print without a needless
  // fraction or exponent. Names with a space or a hyphen, empty names and unclosed braces are left
  // alone, and the outer braces of "{{a}}" survive.
  const struct {
    std::string_view text;
    std::string expected;
  } kCases[] = {
      {"{a}/{b}", "3/2.5"},
      {"{missing} {a}", "{missing} 3"},
      {"{ a} {} {a-b} {a", "{ a} {} {a-b} {a"},
      {"{{a}}", "{3}"},
      {"{big} {neg} {text}", "12345678901 -0.25 {a}"},  // values are not scanned again
  };
  const i18n::Params params = {
      {"a", 3.0}, {"b", 2.5}, {"big", 12345678901LL}, {"neg", -0.25}, {"text", "{a}"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(i18n::fillPlaceholders(c.text, params), c.expected);
  }
  // The core's views pass JSON objects.
  EXPECT_EQ(i18n::fillPlaceholders(
                "{s} {i} {d} {b} {z}",
                i18n::paramsFromJson(Json::parse(R"({"s":"x","i":3,"d":2.5,"b":true,"z":null})"))),
            "x 3 2.5 true {z}");
}

TEST(ShortcutTest, TrokaTAnswersTheActiveTableElseTheCallersFallback) {
  TROKA_I18N i18n;
  i18n.registerTable("fr", {{"demo.onlyFr", "Seulement"}});
  ASSERT_TRUE(i18n.setLang("en", {.noReload = true}));

  // The key is not in the English table, so the caller's fallback is used and its placeholder
  // filled.
  EXPECT_EQ(i18n._tkT("demo.unknown", "Bonjour {name}", {{"name", "Léa"}}), "Bonjour Léa");
  EXPECT_EQ(i18n._tkT("demo.unknown", "Bonjour {name}", {}), "Bonjour {name}");
  EXPECT_EQ(i18n.trokaT("demo.unknown"), "demo.unknown");
  EXPECT_EQ(i18n.trokaT("x.129ffff9", "Continuer"), "Continue");
  // Missing from the active table: the French written at the call site, not the French table.
  EXPECT_EQ(i18n.trokaT("demo.onlyFr", "Seulement ici"), "Seulement ici");
  // The English plural form wins over the fallback, and n=1 selects "one".
  EXPECT_EQ(i18n.trokaT("p.sessions", "{n} séances", {{"n", 1}}), "1 session");
  // A plural-only key without n: the fallback reads better than the bare key.
  EXPECT_EQ(i18n.trokaT("p.sessions", "des séances"), "des séances");
  EXPECT_EQ(i18n._tkLoc(), "en-GB");
  EXPECT_EQ(i18n.TROKA_LOCALE(), "en-GB");
}

// Records each hook call in order as one line of text; storeAccepts sets what the store hook
// answers.
struct Recorder {
  std::vector<std::string> calls;
  bool storeAccepts = true;

  I18nHooks hooks() {
    return {
        .store =
            [this](std::string_view key, std::string_view value) {
              calls.push_back("store " + std::string(key) + "=" + std::string(value));
              return storeAccepts;
            },
        .emit =
            [this](std::string_view event, std::string_view code) {
              calls.push_back(std::string(event) + " " + std::string(code));
            },
        .persistCurrentMatch = [this] { calls.push_back("persist"); },
        .reload =
            [this](std::chrono::milliseconds delay) {
              calls.push_back("reload " + std::to_string(delay.count()));
            },
    };
  }
};

TEST(SetLangTest, StoresAnnouncesAndReloadsOnlyOnARealChange) {
  using Calls = std::vector<std::string>;
  Recorder recorder;
  TROKA_I18N i18n(i18n::builtinLocaleTables(), recorder.hooks());

  EXPECT_FALSE(i18n.setLang("de"));
  EXPECT_EQ(recorder.calls, Calls{});
  EXPECT_EQ(i18n.getLang(), "fr");

  // Choosing the language already active still stores and announces it, but asks for no persist or
  // reload.
  EXPECT_TRUE(i18n.setLang("fr"));
  EXPECT_EQ(recorder.calls, (Calls{"store troka_lang=fr", "troka-lang-changed fr"}));

  recorder.calls.clear();
  EXPECT_TRUE(i18n.setLang("tr"));
  // A real change saves the match before the reload, and the reload carries RELOAD_DELAY in
  // milliseconds.
  EXPECT_EQ(recorder.calls,
            (Calls{"store troka_lang=tr", "troka-lang-changed tr", "persist", "reload 60"}));
  // Lookups use the new language at once, before any reload happens.
  EXPECT_EQ(i18n.t("common.save"), "Kaydet");

  recorder.calls.clear();
  recorder.storeAccepts = false;
  EXPECT_TRUE(i18n.setLang("it", {.noReload = true}));
  // noReload drops persist and reload although the language changed, and the refused store does
  // not stop the event.
  EXPECT_EQ(recorder.calls, (Calls{"store troka_lang=it", "troka-lang-changed it"}));
  EXPECT_EQ(i18n.getLang(), "it");  // a refused write still changes this run
}

TEST(LanguagesTest, PickerOrderAndLocales) {
  std::vector<std::string_view> codes;
  for (const Language& lang : TROKA_I18N::LANGS) codes.push_back(lang.code);
  // The picker order of LANGS must match CODES entry by entry.
  EXPECT_EQ(codes,
            std::vector<std::string_view>(TROKA_I18N::CODES.begin(), TROKA_I18N::CODES.end()));
  EXPECT_EQ(TROKA_I18N::language("tr")->nativeName, "Türkçe");
  EXPECT_EQ(TROKA_I18N::localeOf("en"), "en-GB");
  EXPECT_EQ(TROKA_I18N::localeOf("de"), "fr-FR");
  EXPECT_FALSE(TROKA_I18N::isRTL());
}

}  // namespace
}  // namespace troka
