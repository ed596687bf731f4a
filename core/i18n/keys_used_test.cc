// Every text key written literally in the product's sources must exist in the French table:
// _tkT("key", …), trokaT("key", …), t("key", …), {"data-i18n", "key"}, the keys of
// {"data-i18n-attr", "name:key;…"}, and any literal "x.1234abcd" (hash keys kept in tables of
// texts, such as the slides of a carousel). Tests are left out: they use unknown keys on purpose.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/i18n/locale_tables.h"

namespace troka::i18n {
namespace {

namespace fs = std::filesystem;

bool isSkippedDirectory(const fs::path& dir) {
  const std::string name = dir.filename().string();
  return name.starts_with("build") || name.starts_with(".") || name == "node_modules";
}

bool isScannedFile(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string ext = file.extension().string();
  return (ext == ".h" || ext == ".cc") && !name.ends_with("_test.cc");
}

// The source with its comments blanked out, string and character literals kept.
std::string withoutComments(const std::string& src) {
  std::string out;
  out.reserve(src.size());
  const std::size_t n = src.size();
  std::size_t i = 0;
  const auto copyQuoted = [&](char quote) {
    out += src[i++];
    while (i < n && src[i] != quote && src[i] != '\n') {
      if (src[i] == '\\' && i + 1 < n) out += src[i++];
      out += src[i++];
    }
    if (i < n) out += src[i++];
  };
  while (i < n) {
    // A line comment is dropped up to its newline, not including it, so the line breaks stay.
    if (src.compare(i, 2, "//") == 0) {
      while (i < n && src[i] != '\n') ++i;
    } else if (src.compare(i, 2, "/*") == 0) {
      const std::size_t end = src.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      // A block comment becomes one space, so the tokens on either side of it do not join.
      out += ' ';
    } else if (src.compare(i, 2, "R\"") == 0 &&
               (i == 0 ||
                !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_'))) {
      const std::size_t open = src.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string terminator = ")" + src.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = src.find(terminator, open);
      const std::size_t stop = end == std::string::npos ? n : end + terminator.size();
      out.append(src, i, stop - i);
      i = stop;
    } else if (src[i] == '"') {
      copyQuoted('"');
    } else if (src[i] == '\'' &&
               (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
      copyQuoted('\'');  // not a digit separator (1'000)
    } else {
      out += src[i++];
    }
  }
  return out;
}

// The keys written literally in `source`, in the order of the patterns below.
std::vector<std::string> keysUsedIn(const std::string& source) {
  const std::string src = withoutComments(source);

  // kCall matches _tkT, trokaT or t with no identifier character before it, and only when the
  // first argument is a single plain literal followed by ',' or ')'. So t("e." + slug) and
  // format("not.key") give no key.
  static const std::regex kCall(
      R"re((?:^|[^A-Za-z0-9_])(?:_tkT|trokaT|t)\(\s*"([^"\\]*)"\s*[,)])re");
  static const std::regex kTextAttr(R"re(\{\s*"data-i18n"\s*,\s*"([^"\\]*)"\s*\})re");
  static const std::regex kAttrList(R"re(\{\s*"data-i18n-attr"\s*,\s*"([^"\\]*)"\s*\})re");
  // kHashKey catches a hash key in any literal, even one already found in a call; the duplicates
  // merge in the caller's missing set.
  static const std::regex kHashKey(R"re("(x\.[0-9a-f]{8})")re");
  // kPair splits "name:key;…" into pairs and leaves the key untrimmed; the test trims it later.
  static const std::regex kPair(R"(([^;:]*):([^;]*))");

  std::vector<std::string> keys;
  // Keys come out grouped by pattern: every call first, then data-i18n keys, then hash keys, then
  // the keys of attribute lists.
  for (const std::regex* pattern : {&kCall, &kTextAttr, &kHashKey}) {
    for (std::sregex_iterator it(src.begin(), src.end(), *pattern), end; it != end; ++it) {
      keys.push_back((*it)[1].str());
    }
  }
  for (std::sregex_iterator it(src.begin(), src.end(), kAttrList), end; it != end; ++it) {
    const std::string list = (*it)[1].str();
    for (std::sregex_iterator pair(list.begin(), list.end(), kPair); pair != end; ++pair) {
      keys.push_back((*pair)[2].str());
    }
  }
  return keys;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

TEST(KeysUsedTest, EveryLiteralKeyInTheSourcesIsInTheFrenchTable) {
  const LocaleTable* french = builtinLocaleTables().table("fr");
  ASSERT_NE(french, nullptr);
  const fs::path root(TROKA_SOURCE_DIR);
  ASSERT_TRUE(fs::is_directory(root)) << root;

  std::size_t scanned = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory()) {
      // disable_recursion_pending keeps the iterator from entering the skipped directory.
      if (isSkippedDirectory(it->path())) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !isScannedFile(it->path())) continue;
    ++scanned;
    // A set reports each missing key once per file, however often the file uses it.
    std::set<std::string> missing;
    for (std::string key : keysUsedIn(readFile(it->path()))) {
      // Spaces and tabs are trimmed at both ends; a key made only of blanks becomes empty and is
      // not checked.
      key.erase(0, key.find_first_not_of(" \t"));
      key.erase(key.find_last_not_of(" \t") + 1);
      // A plural key is used by its stem; its forms are in the table.
      if (!key.empty() && !french->contains(key) && !french->contains(key + "__other")) {
        missing.insert(key);
      }
    }
    for (const std::string& key : missing) {
      ADD_FAILURE() << "key '" << key << "' used in " << it->path()
                    << " is missing from core/locales/fr.json";
    }
  }
  // Fails when the root held no scanned file, so a wrong TROKA_SOURCE_DIR cannot pass unnoticed.
  EXPECT_GT(scanned, 0u);
}

TEST(KeysUsedTest, ScannerFindsCallsAndMarkupButNotComments) {
  const std::string source = R"src(
    // i18n.t("in.comment")
    /* _tkT("in.block", "x") */
    auto a = i18n._tkT("a.key", "Texte");
    auto b = trokaT("b.key");
    auto s = "http://host/*"; auto c = t( "c.key" , {{"n", 2}});
    auto d = format("not.key"); auto e = t("e." + slug); int n = 1'000;
    html.open("p", {{"data-i18n", "f.key"}, {"data-i18n-attr", "title:g.key;placeholder: h.key"}});
  )src";

  // " h.key" keeps its leading space here; the source-wide test trims it before the check.
  EXPECT_EQ(keysUsedIn(source),
            (std::vector<std::string>{"a.key", "b.key", "c.key", "f.key", "g.key", " h.key"}));
}

}  // namespace
}  // namespace troka::i18n
