/*
 * Table-driven checks of the pure photo rules. The picture type is sniffed from the content and
 * maps to an extension only for the accepted types. The tests also cover the storage path and
 * cache-breaker formats, and which stored file applyPhotoChange names for each kind of dialog
 * edit.
 */
#include "roster/photo_rules.h"

#include <gtest/gtest.h>

namespace troka::roster {
namespace {

TEST(PhotoRulesTest, TypeComesFromTheContentAndPicksTheExtension) {
  const struct {
    std::string bytes, type;
    std::optional<std::string> extension;
  } kCases[] = {
      {"\xff\xd8\xff\xe0rest", "image/jpeg", "jpg"},
      {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png", "png"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp", "webp"},
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", "", std::nullopt},
      {"GIF89a......", "", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(sniffPictureType(c.bytes), c.type);
    // The extension is derived from the sniffed type, never from a file name. Content that is not
    // recognised gives an empty type, and so no extension.
    EXPECT_EQ(photoExtension(sniffPictureType(c.bytes)), c.extension);
  }
  // A well-formed type string outside the accepted set still gets no extension.
  EXPECT_EQ(photoExtension("image/svg+xml"), std::nullopt);
  EXPECT_EQ(photoExtension("application/octet-stream"), std::nullopt);
}

TEST(PhotoRulesTest, StoragePathAndCacheBreaker) {
  EXPECT_EQ(photoStoragePath("tigres", 0, 1700000000123, "jpg"),
            "roster_photos/tigres/player_0_1700000000123.jpg");
  // An address that already has a query gets "&_cb=" appended rather than a second '?'.
  EXPECT_EQ(withCacheBreaker("http://h/v0/b/b/o/x?alt=media&token=t", 42),
            "http://h/v0/b/b/o/x?alt=media&token=t&_cb=42");
  EXPECT_EQ(withCacheBreaker("https://h/p.jpg#top", 42), "https://h/p.jpg?_cb=42#top");
}

TEST(PhotoRulesTest, ApplyingThePhotoNamesTheStoredFileToDelete) {
  const std::string stored =
      "http://127.0.0.1:8080/v0/b/troka.appspot.com/o/roster_photos%2Fc%2Fa.jpg?alt=media&token=t";
  const std::string fresh =
      "http://127.0.0.1:8080/v0/b/troka.appspot.com/o/roster_photos%2Fc%2Fb.jpg?alt=media&token=u";
  const struct {
    const char* name;
    Json before;
    std::optional<std::string> uploaded;
    bool removed;
    // Reading the field back with value("photo", Json()) yields null when it is missing, so null
    // here means the field was erased.
    Json photoAfter;  // null: no photo field
    std::string replaced;
  } kCases[] = {
      {"new photo over a stored one", {{"id", 7}, {"photo", stored}}, fresh, false, fresh, stored},
      {"new photo, none before", {{"id", 7}}, fresh, false, fresh, ""},
      {"new photo over an inline one",
       {{"id", 7}, {"photo", "data:image/png;base64,AA"}},
       fresh,
       false,
       fresh,
       ""},
      {"removed", {{"id", 7}, {"photo", stored}}, std::nullopt, true, nullptr, stored},
      {"unchanged", {{"id", 7}, {"photo", stored}}, std::nullopt, false, stored, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Json player = c.before;
    EXPECT_EQ(applyPhotoChange(player, c.uploaded, c.removed), c.replaced);
    EXPECT_EQ(player.value("photo", Json()), c.photoAfter);
  }
}

}  // namespace
}  // namespace troka::roster
