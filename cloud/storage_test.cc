// A club's stored objects against its quota: what passes it is refused with a message telling
// the space used, replacing and deleting give room back, and clubs do not share their room.

#include "cloud/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/log.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

constexpr char kBucket[] = "troka.appspot.com";
constexpr std::int64_t kQuota = 1000;

class StorageQuotaTest : public testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    folder_ = fs::temp_directory_path() / ("troka-storage-" + std::to_string(std::random_device()()));
    engine_ = openSqliteEngine((folder_ / "db").string()).value();
    storage_ = std::make_unique<Storage>(
        *engine_, (folder_ / "files").string(),
        [](const std::string&, const std::string&) { return MemberFacts{}; }, kQuota);
    operator_.admin = true;
  }
  void TearDown() override {
    storage_.reset();
    engine_->close();
    engine_.reset();
    fs::remove_all(folder_);
  }

  // "" when stored, else the error's message.
  std::string put(const std::string& path, std::size_t bytes) {
    auto stored = storage_->put(operator_, kBucket, path, std::string(bytes, 'x'));
    if (stored) return "";
    EXPECT_EQ(stored.error().code, ErrorCode::kResourceExhausted) << stored.error().message;
    return stored.error().message;
  }

  fs::path folder_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Storage> storage_;
  Caller operator_;
};

TEST_F(StorageQuotaTest, AClubsObjectsStayWithinItsQuota) {
  EXPECT_EQ(put("roster_photos/c1/a.jpg", 600), "");
  EXPECT_EQ(put("roster_photos/c1/b.jpg", 600),
            "Espace de stockage du club plein (1 Mo utilisés sur 1 Mo) : supprimez des fichiers "
            "pour en ajouter.");
  EXPECT_FALSE(storage_->metadata(kBucket, "roster_photos/c1/b.jpg").ok());
  EXPECT_EQ(put("clubs/c2/logo.png", 900), "");        // another club's room
  EXPECT_EQ(put("avatars/u1.png", 5000), "");          // no club: no quota
  EXPECT_EQ(put("roster_photos/c1/a.jpg", 950), "");   // a replaced object gives its room
  ASSERT_TRUE(storage_->remove(operator_, kBucket, "roster_photos/c1/a.jpg").ok());
  EXPECT_EQ(put("roster_photos/c1/b.jpg", 1000), "");

  // Chunked uploads are stopped before their bytes pile up.
  ASSERT_TRUE(storage_->remove(operator_, kBucket, "roster_photos/c1/b.jpg").ok());
  auto announced = storage_->startUpload(operator_, kBucket, "roster_photos/c1/big.mp4", 2000);
  ASSERT_FALSE(announced.ok());
  EXPECT_EQ(announced.error().code, ErrorCode::kResourceExhausted);
  auto open = storage_->startUpload(operator_, kBucket, "roster_photos/c1/big.mp4", -1);
  ASSERT_TRUE(open.ok());
  ASSERT_TRUE(storage_->appendChunk(operator_, open->id, 0, std::string(700, 'x')).ok());
  auto past = storage_->appendChunk(operator_, open->id, 700, std::string(700, 'x'));
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().code, ErrorCode::kResourceExhausted);
}

TEST_F(StorageQuotaTest, ObjectsStoredBeforeTheTotalWasKeptCount) {
  // Objects stored with no quota leave no total: the first check counts them from their records.
  Storage unbounded(*engine_, (folder_ / "files").string(),
                    [](const std::string&, const std::string&) { return MemberFacts{}; }, 0);
  ASSERT_TRUE(unbounded.put(operator_, kBucket, "roster_photos/c1/old.jpg", std::string(800, 'x')).ok());
  EXPECT_NE(put("roster_photos/c1/new.jpg", 300), "");
  EXPECT_EQ(put("roster_photos/c1/new.jpg", 200), "");
}

TEST(StorageRulesTest, WritesAndDeletesFollowTheClubRoleAndThePath) {
  log::setQuiet(true);
  const fs::path folder = fs::temp_directory_path() / ("troka-storage-" + std::to_string(std::random_device()()));
  auto engine = openSqliteEngine((folder / "db").string()).value();
  const auto facts = [](const std::string& club, const std::string& uid) {
    MemberFacts f;
    if (club != "c1") return f;
    f.exists = uid != "stranger";
    f.role = uid == "admin" ? "admin" : uid == "coach" ? "coach" : uid == "demo" ? "demo" : "player";
    if (uid == "p7") f.memberships.push_back({"t1", "player", "7"});
    return f;
  };
  Storage storage(*engine, (folder / "files").string(), facts, 0);
  const auto as = [](const char* uid) {
    Caller c;
    c.uid = uid;
    return c;
  };
  const struct {
    const char* uid;
    const char* path;
    bool allowed;
  } kCases[] = {
      {"coach", "roster_photos/c1/player_7_1.jpg", true},   // first stored by the coach
      {"p7", "roster_photos/c1/player_7_2.jpg", true},      // his own photo
      {"p7", "roster_photos/c1/player_9_3.jpg", false},     // a teammate's
      {"p7", "trombinoscopes/c1/t1.pdf", false},
      {"p7", "roster_photos/c1/player_7_1.jpg", true},      // his photo the coach stored
      {"admin", "roster_photos/c1/player_7_1.jpg", true},   // replaced by another staff member
      {"coach", "clubs-logos/c1.png", false},
      {"admin", "clubs-logos/c1.png", true},
      {"demo", "roster_photos/c1/player_demo_4.jpg", false},
      {"stranger", "roster_photos/c1/player_stranger_5.jpg", false},
      {"p7", "avatars/p7.png", false},                      // outside every club
      {"p7", "chat_media/c1/1_a.jpg", true},                // a picture for the staff
      {"p7", "chat_media/c1/1_a.jpg", true},                // sent again
      {"coach", "chat_media/c1/2_b.mp4", true},
      {"p7", "chat_media/c1/2_b.mp4", false},               // the coach's video
      {"p7", "announce_files/c1/3_x_plan.pdf", false},      // announcements are the staff's
      {"coach", "announce_files/c1/3_x_plan.pdf", true},
      {"stranger", "chat_media/c1/4_c.jpg", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.uid) + " " + c.path);
    EXPECT_EQ(storage.put(as(c.uid), kBucket, c.path, "bytes").ok(), c.allowed);
  }
  // Deleting follows the same rules: the coach removes the photo the player stored.
  EXPECT_FALSE(storage.remove(as("demo"), kBucket, "roster_photos/c1/player_7_2.jpg").ok());
  EXPECT_TRUE(storage.remove(as("coach"), kBucket, "roster_photos/c1/player_7_2.jpg").ok());
  EXPECT_FALSE(storage.remove(as("p7"), kBucket, "chat_media/c1/2_b.mp4").ok());
  EXPECT_TRUE(storage.remove(as("p7"), kBucket, "chat_media/c1/1_a.jpg").ok());
  engine->close();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace troka::cloud
