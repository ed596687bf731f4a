// The messaging rules over full listening windows, as the messages view runs them at each redraw:
// 200 stored announcements read from their documents (15 comments and 15 read marks each), their
// visibility, the six folder counts and the staff's read statistics for a roster of 15 players;
// and 200 conversations of 30 messages read, ordered and counted unread.
//   build/bench/messaging_bench

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "messaging/announcements.h"
#include "messaging/conversations.h"

namespace troka::messaging {
namespace {

// kWindow sets both the number of announcements and the number of conversations per window.
// kPlayers sets the roster size and the replies and read marks drawn for each announcement.
constexpr int kWindow = 200;
constexpr int kPlayers = 15;
// Fixed reference instant: every stored time is an offset below it, and it is passed as "now" to
// unreadCount, so results never depend on the real clock.
constexpr std::int64_t kNow = 1'760'000'000'000;

// Built once, before the timed loop, so only reading the documents and applying the rules is
// timed.
std::vector<Json> announcementDocs() {
  std::vector<Json> out;
  for (int i = 0; i < kWindow; ++i) {
    Json replies = Json::array(), readBy = Json::array();
    for (int j = 0; j < kPlayers; ++j) {
      replies.push_back({{"id", std::to_string(j)},
                         {"authorName", "Joueur " + std::to_string(j)},
                         {"authorUid", "u" + std::to_string(j)},
                         {"content", "Bien reçu, je serai là."},
                         {"at", kNow - j}});
      // Player j is left out when (i + j) is a multiple of 3. For i = 0 that drops j = 0, 3, 6, 9
      // and 12, so each announcement ends up with 10 read marks.
      if ((i + j) % 3) readBy.push_back("u" + std::to_string(j));
    }
    // Odd indices ask for an acknowledgement and every fifth index uses a custom audience.
    // Timestamps step back 3,600,000 per index, so the list arrives already newest first.
    out.push_back(
        {{"title", "Annonce " + std::to_string(i)},
         {"content", std::string(400, 'a')},
         {"action", i % 2 ? "ack" : "none"},
         {"audience", {{"kind", i % 5 ? "all" : "custom"}, {"playerIds", {"1", "2", "3"}}}},
         {"timestamp", kNow - i * 3'600'000LL},
         {"replies", replies},
         {"readBy", readBy},
         {"acks", {{"u1", {{"status", "yes"}, {"label", "Lu et compris"}}}}}});
  }
  return out;
}

// Player j maps to account "u" + j, the same strings used for authorUid and readBy, so recipients
// and readStats can link roster rows to read marks.
void BM_AnnouncementWindow(benchmark::State& state) {
  const std::vector<Json> docs = announcementDocs();
  std::vector<RosterEntry> roster;
  AccountMap accounts;
  for (int j = 0; j < kPlayers; ++j) {
    roster.push_back({j, "Joueur " + std::to_string(j)});
    accounts[j] = {"u" + std::to_string(j)};
  }
  // The coach's uid "uc" appears in no readBy list.
  const Viewer coach{"uc", true, std::nullopt, "Coach"};
  // Each iteration reparses all 200 documents, then makes 6 folder checks and one readStats call
  // per announcement.
  for (auto _ : state) {
    std::vector<Announcement> list;
    for (int i = 0; i < kWindow; ++i) list.push_back(readAnnouncement(std::to_string(i), docs[i]));
    int counted = unreadCount(list, coach, kNow);
    for (const Announcement& a : orderedForList(list, true)) {
      const auto people = recipients(a, roster, accounts);
      for (Folder f : {Folder::kInbox, Folder::kUnread, Folder::kTodo, Folder::kPinned,
                       Folder::kSent, Folder::kArchived})
        counted += inFolder(a, f, coach, people);
      counted += readStats(a, people).read;
    }
    // Every result is summed into counted, so DoNotOptimize keeps all of the work alive.
    benchmark::DoNotOptimize(counted);
  }
}
BENCHMARK(BM_AnnouncementWindow)->Unit(benchmark::kMillisecond);

// Each conversation holds 30 replies one minute apart, from kNow - 1,800,000 for j = 0 up to kNow
// - 60,000, alternating between coach and sender.
void BM_ConversationWindow(benchmark::State& state) {
  std::vector<Json> docs;
  for (int i = 0; i < kWindow; ++i) {
    Json replies = Json::array();
    for (int j = 0; j < 30; ++j)
      replies.push_back({{"id", std::to_string(j)},
                         {"content", "Message " + std::to_string(j)},
                         {"at", kNow - (30 - j) * 60'000LL},
                         {"fromCoach", j % 2 == 0}});
    // This is evaluated as kNow - ((i * 7) % 1000). For i = 150 the offset is 50, less than for i
    // = 100 (700), so lastMessageAt order differs from index order and ordered has real sorting to
    // do.
    docs.push_back({{"senderUid", "u" + std::to_string(i)},
                    {"timestamp", kNow - i},
                    {"lastMessageAt", kNow - i * 7 % 1000},
                    {"replies", replies},
                    {"readByCoach", true},
                    {"staffSeenCount", 29}});
  }
  for (auto _ : state) {
    std::vector<Conversation> list;
    for (int i = 0; i < kWindow; ++i) list.push_back(readConversation(std::to_string(i), docs[i]));
    // The list is moved into ordered and replaced by its result, and unreadCount then runs on the
    // ordered list.
    list = ordered(std::move(list));
    benchmark::DoNotOptimize(unreadCount(list, true));
  }
}
BENCHMARK(BM_ConversationWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace troka::messaging

BENCHMARK_MAIN();
