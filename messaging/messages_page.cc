/*
 * Runs the messages view: announcements, a staff composer with uploaded attachments, and private
 * conversations with text, media and GIFs. ensureListening subscribes to cloud queries keyed by
 * club, team, account and role. Their snapshots replace the local lists, which render, badges and
 * every action read. Actions check against those lists, then go through write, which commits and
 * shows a toast on failure; the listeners bring the result back. Callbacks that can outlive the
 * page hold a weak pointer to alive_ and return once it has expired or is false.
 */
#include "messaging/messages_page.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <random>

#include "base/content_type.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/members/member_list.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/sync/team_sync.h"
#include "roster/roster_query.h"
#include "wire/message_limits.h"
#include "wire/plain_fields.h"

namespace troka {
namespace {

using namespace messaging;

// Longest id boundedArg accepts by default; anything longer is read as empty.
constexpr std::size_t kMaxIdLength = 128;
// Most documents each listener asks for; staff read every conversation of the team, and a player
// only his own.
constexpr int kAnnouncementLimit = 200;
constexpr int kStaffConversationLimit = 200;
constexpr int kPlayerConversationLimit = 100;

// An over-long value becomes empty rather than cut short, so it can never match an id. Example: a
// "player" argument of "12345" with limit 4 gives "", which no roster number equals.
std::string boundedArg(const PageEvent& e, const char* name, std::size_t limit = kMaxIdLength) {
  std::string value = e.arg(name);
  return value.size() <= limit ? value : std::string();
}

// 48 random bits as 12 hexadecimal digits.
std::string randomSuffix() {
  // Seeded once from random_device and kept for the life of the program.
  static std::mt19937_64 generator{std::random_device{}()};
  char suffix[16];
  // The mask keeps 48 bits, which fit in 12 hex digits. %012llx pads with zeros, so the suffix
  // always has 12 characters and fits the 16-byte buffer with its terminator.
  std::snprintf(suffix, sizeof suffix, "%012llx",
                static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
  return suffix;
}

// A document or message id no other device makes: the time and 48 random bits.
std::string newId(std::int64_t now) { return std::to_string(now) + "_" + randomSuffix(); }

// Pause after the last keystroke before a GIF search is sent.
constexpr Millis kGifDebounceMs{350};

// "YYYY-MM-DDTHH:MM" of a date-time field, read on a clock `offset` minutes ahead of UTC.
std::optional<std::int64_t> localDateTime(const std::string& text, int offset) {
  int y, mo, d, h, mi;
  // The length check and the count of 5 reject empty or partial fields, such as a date without its
  // time.
  if (text.size() < 16 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d", &y, &mo, &d, &h, &mi) != 5)
    return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{year(y), month(static_cast<unsigned>(mo)),
                            day(static_cast<unsigned>(d))};
  // date.ok() rejects a 13th month or a 31st day in a 30-day month.
  if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59) return std::nullopt;
  const std::int64_t days = sys_days(date).time_since_epoch().count();
  // Minutes since the epoch, shifted back by the offset, then turned into milliseconds. Example:
  // offset 60 and a local 20:30 gives 1230 − 60 = 1170 minutes into the day, which is 19:30 UTC.
  return (days * 1440 + h * 60 + mi - offset) * 60'000;
}

// A preset for the composer: the label it is shown under, then the title, body, kind and answer
// action it fills in.
struct Template {
  const char* key;
  const char* label;
  const char* title;
  const char* body;
  const char* kind;
  const char* action;
};
// Each kind and action pair matches the mapping that msg-compose-kind applies.
// msg-compose-template picks one by a single-digit index, which allows these four.
constexpr Template kTemplates[] = {
    {"x.cbd75c02", "Entraînement annulé", "Entraînement annulé",
     "La séance de ce soir est annulée.\n\nMotif : \nProchaine séance :", "urgent", "ack"},
    {"x.8e141746", "Horaire de RDV", "Rendez-vous avant match",
     "RDV au gymnase à \nTenue : \nPensez à", "action", "yesno"},
    {"x.ee944f82", "Covoiturage", "Covoiturage — déplacement",
     "Départ à  depuis \nMerci de répondre si vous avez des places.", "action", "yesno"},
    {"x.2861d3d7", "Info club", "", "", "info", "none"},
};

}  // namespace

// Each time the view is prepared, the open announcement or conversation, the composer and both
// pickers are reset. Listening is then checked, so returning to the view shows the list.
MessagesPage::MessagesPage(Core& core) : core_(core) {
  core.nav().onPrepare(kViewId, [this](const ViewEntry&) {
    openAnnouncement_.clear();
    openConversation_.clear();
    compose_.reset();
    picker_.reset();
    gifPicker_.reset();
    ensureListening();
  });
  core.nav().setViewRenderer(kViewId, [this](Html& h, const ViewEntry&) { render(h); });
  // The badge sums both unread counts, which invalidate refreshes after each snapshot.
  core.nav().setBadge(kViewId, [this] { return unreadAnnouncements() + unreadConversations(); });
  core.nav().addHomeWidget([this](Html& h) { renderHomeWidget(h); });
  // These events can change the account, team or role that form the listening key, so each one
  // makes ensureListening compare keys again.
  for (const char* event :
       {"cloud:initial-data-ready", "troka:team-changed", "troka-auth-resolved"})
    core.bus().on(event, [this](const Json&) { ensureListening(); });

  core.onAction("msg-tab", [this](const PageEvent& e) {
    const std::string tab = e.arg("tab");
    // An unknown tab name leaves the tab as it was, but the composer and picker still close.
    if (tab == "annonces" || tab == "dm") tab_ = tab;
    compose_.reset();
    picker_.reset();
  });
  core.onAction("msg-folder", [this](const PageEvent& e) {
    // An unknown folder name leaves folder_ unchanged.
    static const std::pair<const char*, Folder> kFolders[] = {
        {"inbox", Folder::kInbox},   {"unread", Folder::kUnread}, {"todo", Folder::kTodo},
        {"pinned", Folder::kPinned}, {"sent", Folder::kSent},     {"archived", Folder::kArchived}};
    for (const auto& [name, folder] : kFolders)
      if (e.arg("folder") == name) folder_ = folder;
  });
  core.onAction("msg-search",
                [this](const PageEvent& e) { search_ = boundedArg(e, "value", 200); });
  core.onAction("msg-open-announce",
                [this](const PageEvent& e) { openAnnouncement(boundedArg(e, "id")); });
  // A home widget's row: the messages view, that announcement open.
  core.onAction("msg-home-open", [this](const PageEvent& e) {
    const std::string id = boundedArg(e, "id");
    // When switchView returns false, the tab and open announcement stay as they are.
    if (!core_.nav().switchView(kViewId)) return;
    tab_ = "annonces";
    openAnnouncement(id);
  });
  core.onAction("msg-close-announce", [this](const PageEvent&) { openAnnouncement_.clear(); });
  core.onAction("msg-ack", [this](const PageEvent& e) {
    const std::string status = e.arg("status");
    // Only "yes" and "no" are answers; anything else is ignored.
    if (status != "yes" && status != "no") return;
    // The label is bounded to 60 bytes, and answer ignores an empty label, so an over-long one
    // records nothing.
    answer(boundedArg(e, "id"), status, boundedArg(e, "label", 60));
  });
  core.onAction("msg-ack-clear", [this](const PageEvent& e) { clearAnswer(boundedArg(e, "id")); });
  core.onAction("msg-comment",
                [this](const PageEvent& e) { comment(boundedArg(e, "id"), e.arg("content")); });
  core.onAction("msg-archive", [this](const PageEvent& e) { toggleArchive(boundedArg(e, "id")); });
  onStaffAction(core, "msg-pin", [this](const PageEvent& e) { togglePin(boundedArg(e, "id")); });
  onStaffAction(core, "msg-remind", [this](const PageEvent& e) { remind(boundedArg(e, "id")); });
  onStaffAction(core, "msg-delete-announce",
                [this](const PageEvent& e) { deleteAnnouncement(boundedArg(e, "id")); });

  onStaffAction(core, "msg-compose-open", [this](const PageEvent&) {
    compose_ = Compose{};
    openAnnouncement_.clear();
  });
  onStaffAction(core, "msg-compose-cancel", [this](const PageEvent&) {
    if (compose_ && !compose_->busy) compose_.reset();
  });
  onStaffAction(core, "msg-compose-template", [this](const PageEvent& e) {
    const std::string index = e.arg("index");
    // Only one digit below the template count, here '0' to '3', gets through; this keeps
    // kTemplates[index] in range.
    if (index.size() == 1 && index[0] >= '0' &&
        index[0] < '0' + static_cast<int>(std::size(kTemplates)))
      applyTemplate(index[0] - '0');
  });
  onStaffAction(core, "msg-compose-field", [this](const PageEvent& e) {
    if (!compose_) return;
    const std::string field = e.arg("field");
    // The limits are checked on publishing; this only keeps a runaway field from growing the state.
    const std::string value = boundedArg(e, "value", 4 * kMaxAnnouncementChars);
    if (field == "title") compose_->draft.title = value;
    if (field == "content") compose_->draft.content = value;
  });
  onStaffAction(core, "msg-compose-kind", [this](const PageEvent& e) {
    if (!compose_) return;
    const std::string kind = e.arg("kind");
    // An unknown kind gives nullptr and leaves the draft unchanged, so the kind and its action
    // always change together.
    const char* action = kind == "urgent"   ? "ack"
                         : kind == "action" ? "yesno"
                         : kind == "info"   ? "none"
                                            : nullptr;
    if (!action) return;
    compose_->draft.kind = kind;
    compose_->draft.action = action;
  });
  onStaffAction(core, "msg-compose-audience", [this](const PageEvent& e) {
    const std::string kind = e.arg("kind");
    if (compose_ && (kind == "all" || kind == "staff" || kind == "custom"))
      compose_->draft.audience = kind;
  });
  onStaffAction(core, "msg-compose-player", [this](const PageEvent& e) {
    if (!compose_) return;
    // A toggle: an id already chosen is removed. Otherwise it is added only when a roster entry
    // has that number and accounts_ holds it, so no id is added twice.
    const std::string id = boundedArg(e, "player", 4);
    auto& ids = compose_->draft.playerIds;
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) {
      ids.erase(it);
      return;
    }
    // Only a player with an account can read it.
    for (const RosterEntry& p : roster())
      if (std::to_string(p.number) == id && accounts_.count(p.number)) ids.push_back(id);
  });
  // Only the players with an account are checked or unchecked: the others cannot be chosen.
  onStaffAction(core, "msg-compose-all", [this](const PageEvent& e) {
    if (!compose_) return;
    auto& ids = compose_->draft.playerIds;
    ids.clear();
    // Anything other than "true" leaves the list empty.
    if (e.arg("checked") != "true") return;
    for (const RosterEntry& p : roster())
      if (accounts_.count(p.number)) ids.push_back(std::to_string(p.number));
  });
  onStaffAction(core, "msg-compose-pin", [this](const PageEvent&) {
    if (compose_) compose_->draft.pinned = !compose_->draft.pinned;
  });
  onStaffAction(core, "msg-compose-submit", [this](const PageEvent& e) { submitCompose(e); });
  onStaffAction(core, "msg-compose-file", [this](const PageEvent& e) { addComposeFile(e); });
  onStaffAction(core, "msg-compose-file-remove", [this](const PageEvent& e) {
    const std::string id = boundedArg(e, "file", 20);
    // Only digits reach stoull.
    if (!id.empty() && std::all_of(id.begin(), id.end(), ::isdigit))
      removeComposeFile(std::stoull(id));
  });

  core.onAction("msg-dm-new", [this](const PageEvent&) {
    // Staff get a picker with an empty search; a player goes straight to his own conversation.
    if (trokaIsStaff(core_)) {
      picker_ = std::string();
    } else {
      startPlayerConversation();
    }
  });
  onStaffAction(core, "msg-dm-picker-search", [this](const PageEvent& e) {
    if (picker_) picker_ = boundedArg(e, "value", 100);
  });
  onStaffAction(core, "msg-dm-picker-close", [this](const PageEvent&) { picker_.reset(); });
  onStaffAction(core, "msg-dm-pick", [this](const PageEvent& e) {
    const std::string player = boundedArg(e, "player", 4);
    // At most four digits, all checked, so stoi always parses.
    if (player.empty() || !std::all_of(player.begin(), player.end(), ::isdigit)) return;
    startConversationWith(std::stoi(player));
  });
  core.onAction("msg-dm-open",
                [this](const PageEvent& e) { openConversation(boundedArg(e, "id")); });
  core.onAction("msg-dm-close", [this](const PageEvent&) {
    openConversation_.clear();
    editingMessage_.clear();
    gifPicker_.reset();
  });
  core.onAction("msg-dm-send", [this](const PageEvent& e) { sendMessage(e.arg("content")); });
  core.onAction("msg-dm-media", [this](const PageEvent& e) { sendMedia(e); });
  core.onAction("msg-dm-message-delete",
                [this](const PageEvent& e) { removeMessage(boundedArg(e, "id")); });
  core.onAction("msg-dm-message-edit", [this](const PageEvent& e) {
    const std::string id = boundedArg(e, "id");
    const ChatMessage* m = openMessage(id);
    // Only text messages can be edited, and only by someone mayChange allows.
    if (m && m->mediaUrl.empty() && mayChange(*m, viewer())) editingMessage_ = id;
  });
  core.onAction("msg-dm-message-cancel", [this](const PageEvent&) { editingMessage_.clear(); });
  core.onAction("msg-dm-message-save", [this](const PageEvent& e) {
    editMessage(boundedArg(e, "id"), e.arg("content"));
  });
  core.onAction("msg-gif-open", [this](const PageEvent&) {
    // The GIF picker needs an open conversation, since the pick is appended to it.
    if (!conversation(openConversation_)) return;
    gifPicker_ = GifPicker{};
    searchGifs();
  });
  core.onAction("msg-gif-close", [this](const PageEvent&) {
    // A search still waiting on the debounce is cancelled, so it cannot run once the picker is
    // closed.
    if (gifPicker_) core_.scheduler().cancel(gifPicker_->debounce);
    gifPicker_.reset();
  });
  // The search runs once typing pauses.
  core.onAction("msg-gif-search", [this](const PageEvent& e) {
    if (!gifPicker_) return;
    gifPicker_->query = boundedArg(e, "value", 100);
    core_.scheduler().cancel(gifPicker_->debounce);
    std::weak_ptr<bool> alive = alive_;
    // Each keystroke replaces the pending search, so only the query typed last is sent, 350 ms
    // after typing stops.
    gifPicker_->debounce = core_.scheduler().after(kGifDebounceMs, [this, alive] {
      // The picker may have been closed while the timer ran, so it is checked again.
      if (alive.expired() || !*alive.lock() || !gifPicker_) return;
      searchGifs();
    });
  });
  core.onAction("msg-gif-pick", [this](const PageEvent& e) {
    const std::string index = boundedArg(e, "index", 3);
    if (!gifPicker_ || index.empty() || !std::all_of(index.begin(), index.end(), ::isdigit)) return;
    const std::size_t at = std::stoul(index);
    if (at >= gifPicker_->gifs.size()) return;
    // The address is copied before the reset, because the reset destroys the list it is read from.
    const std::string url = gifPicker_->gifs[at].url;
    gifPicker_.reset();
    sendGif(url);
  });
  core.onAction("msg-dm-delete",
                [this](const PageEvent& e) { deleteConversation(boundedArg(e, "id")); });
}

// Setting the flag false makes every pending upload, commit, callable and timer callback return
// without touching the page.
MessagesPage::~MessagesPage() {
  *alive_ = false;
  stopListening();
}

// --- state ---

Viewer MessagesPage::viewer() const {
  // uid stays empty without a signed-in cloud user; several actions treat that as unable to write.
  Viewer v;
  if (Cloud* cloud = core_.cloud()) {
    if (auto user = cloud->currentUser()) v.uid = user->uid;
  }
  v.staff = trokaIsStaff(core_);
  v.playerId = core_.loggedInPlayerId;
  std::string rosterName;
  if (v.playerId) {
    if (const auto* query = core_.find<RosterQuery>()) {
      if (auto player = query->player(*v.playerId)) rosterName = player->name;
    }
  }
  v.name = myName(v.staff, rosterName, "", core_.CLUB_CONFIG.coachName);
  return v;
}

std::int64_t MessagesPage::now() const { return core_.scheduler().now(); }

// tm_gmtoff is seconds east of UTC at the current moment, so +3600 gives 60. It is read again at
// each use, so a daylight saving change is applied from then on.
int MessagesPage::utcOffsetMinutes() const {
  const std::time_t t = static_cast<std::time_t>(now() / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

// Copies number and name from the roster query; empty when no RosterQuery is registered.
std::vector<RosterEntry> MessagesPage::roster() const {
  std::vector<RosterEntry> out;
  if (const auto* query = core_.find<RosterQuery>()) {
    for (const RosterPlayer& p : query->players()) out.push_back({p.number, p.name});
  }
  return out;
}

std::vector<Recipient> MessagesPage::recipientsOf(const Announcement& a) const {
  return recipients(a, roster(), accounts_);
}

// Filters by what this viewer may see at this moment, then sorts for the list.
std::vector<Announcement> MessagesPage::visibleAnnouncements() const {
  const Viewer me = viewer();
  std::vector<Announcement> out;
  for (const Announcement& a : announcements_)
    if (visibleTo(a, me, now())) out.push_back(a);
  return orderedForList(std::move(out), false);
}

int MessagesPage::unreadAnnouncements() const {
  return messaging::unreadCount(announcements_, viewer(), now());
}

int MessagesPage::unreadConversations() const {
  return messaging::unreadCount(conversations_, trokaIsStaff(core_));
}

const Announcement* MessagesPage::announcement(const std::string& id) const {
  for (const Announcement& a : announcements_)
    if (a.id == id) return &a;
  return nullptr;
}

const Conversation* MessagesPage::conversation(const std::string& id) const {
  for (const Conversation& c : conversations_)
    if (c.id == id) return &c;
  return nullptr;
}

std::string MessagesPage::announcementPath(const std::string& id) const {
  return core_.sync().fsp().announcementDoc(id);
}

std::string MessagesPage::requestPath(const std::string& id) const {
  return core_.sync().fsp().requestDoc(id);
}

// The badges are refreshed as well, because their counts come from the same lists that just
// changed.
void MessagesPage::invalidate() {
  core_.invalidate(kViewId);
  core_.nav().refreshBadges();
}

// --- listeners ---

void MessagesPage::ensureListening() {
  // All four parts must be known to listen at all. An unchanged key returns at once, so repeated
  // events do not subscribe twice; a new key first drops the old listeners and their data.
  Cloud* cloud = core_.cloud();
  const auto user = cloud ? cloud->currentUser() : std::nullopt;
  const ClubConfig& club = core_.CLUB_CONFIG;
  const bool staff = trokaIsStaff(core_);
  std::string key;
  if (user && !club.clubId.empty() && !club.teamId.empty() && !core_.currentUserRole.empty())
    key = club.clubId + "|" + club.teamId + "|" + user->uid + "|" + core_.currentUserRole;
  if (key == listening_.key) return;
  stopListening();
  listening_.key = key;
  if (key.empty()) return;

  const FSP fsp = core_.sync().fsp();
  const auto onError = [](const char* what) {
    return [what](const Error& error) {
      log::warn("messages", std::string(what) + " : " + error.message);
    };
  };
  // Announcements are read newest-first by timestamp, at most kAnnouncementLimit.
  listening_.ids.push_back(cloud->listenQuery(
      {fsp.announcementsCol(), {}, {{"timestamp", true}}, kAnnouncementLimit}, {},
      [this](const QuerySnapshot& snap) { onAnnouncements(snap); }, onError("annonces")));
  // Staff read every conversation as source 0, so source 1 stays empty. A player has two queries,
  // as sender and as target, which feed sources 0 and 1.
  if (staff) {
    listening_.ids.push_back(cloud->listenQuery(
        {fsp.requestsCol(), {}, {{"timestamp", true}}, kStaffConversationLimit}, {},
        [this](const QuerySnapshot& snap) { onConversations(0, snap); }, onError("conversations")));
    // The members list, from which accounts_ is built, is read only when a users collection is
    // configured, up to 500 documents.
    if (!club.usersKey.empty()) {
      listening_.ids.push_back(cloud->listenQuery(
          {club.usersKey, {}, {}, 500}, {}, [this](const QuerySnapshot& snap) { onMembers(snap); },
          onError("membres")));
    }
  } else {
    int source = 0;
    for (const char* field : {"senderUid", "targetUid"}) {
      listening_.ids.push_back(cloud->listenQuery(
          {fsp.requestsCol(),
           {{field, "==", user->uid}},
           {{"timestamp", true}},
           kPlayerConversationLimit},
          {}, [this, source](const QuerySnapshot& snap) { onConversations(source, snap); },
          onError("conversations")));
      ++source;
    }
  }
}

// Everything read under the old key is dropped with the listeners, so data from one team or
// account never shows under another.
void MessagesPage::stopListening() {
  if (Cloud* cloud = core_.cloud()) {
    for (ListenerId id : listening_.ids) cloud->stopListening(id);
  }
  listening_ = Listening{};
  announcements_.clear();
  conversationSources_[0].clear();
  conversationSources_[1].clear();
  conversations_.clear();
  accounts_.clear();
  announcementsLoaded_ = false;
  pending_.clear();
}

// Each snapshot is the full result, so the list is rebuilt rather than merged.
void MessagesPage::onAnnouncements(const QuerySnapshot& snap) {
  announcements_.clear();
  for (const DocSnapshot& doc : snap.docs)
    announcements_.push_back(readAnnouncement(doc.id(), doc.data));
  announcementsLoaded_ = true;
  invalidate();
}

// Only this source's list is replaced, then both are merged again. A conversation in both player
// queries appears once after ordered.
void MessagesPage::onConversations(int source, const QuerySnapshot& snap) {
  auto& list = conversationSources_[source];
  list.clear();
  for (const DocSnapshot& doc : snap.docs) list.push_back(readConversation(doc.id(), doc.data));
  std::vector<Conversation> all = conversationSources_[0];
  all.insert(all.end(), conversationSources_[1].begin(), conversationSources_[1].end());
  conversations_ = ordered(std::move(all));
  // The open thread is marked seen as new messages arrive in it.
  if (!openConversation_.empty()) {
    if (const Conversation* c = conversation(openConversation_)) markSeen(*c);
  }
  invalidate();
}

// The member documents become player-to-accounts links, which decide who can be chosen in the
// composer and the picker.
void MessagesPage::onMembers(const QuerySnapshot& snap) {
  std::vector<std::pair<std::string, Json>> docs;
  for (const DocSnapshot& doc : snap.docs) docs.emplace_back(doc.id(), doc.data);
  std::vector<MemberLink> links;
  for (const members::MemberCard& card :
       members::memberCards(docs, Json::array(), core_.CLUB_CONFIG.teamId, ""))
    links.push_back({card.uid, card.role, card.playerId});
  accounts_ = accountMap(links);
  invalidate();
}

// Without a cloud the failure toast shows at once and `done` is never called. After a commit,
// `done` runs whether it succeeded or failed.
void MessagesPage::write(std::vector<Write> writes, std::string failure,
                         std::function<void()> done) {
  Cloud* cloud = core_.cloud();
  if (!cloud) {
    core_.showToast(failure, "error");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  cloud->commit(std::move(writes),
                [this, alive, failure = std::move(failure), done = std::move(done)](Status s) {
                  if (alive.expired() || !*alive.lock()) return;
                  if (!s) {
                    log::warn("messages", "écriture refusée : " + s.error().message);
                    core_.showToast(failure, "error");
                  }
                  if (done) done();
                });
}

// --- announcements ---

void MessagesPage::openAnnouncement(const std::string& id) {
  const Announcement* a = announcement(id);
  const Viewer me = viewer();
  if (!a || !visibleTo(*a, me, now())) return;
  openAnnouncement_ = id;
  compose_.reset();
  // The reader key is added only when missing, and only for a signed-in account. An array union
  // makes a second add harmless.
  if (!readBy(*a, me) && !me.uid.empty()) {
    write({Write::update(announcementPath(id), {{"readBy", arrayUnion({readerKey(me)})}})},
          core_._tkT("x.cd57172c", "Action impossible."));
  }
}

void MessagesPage::answer(const std::string& id, const std::string& status,
                          const std::string& label) {
  const Announcement* a = announcement(id);
  const Viewer me = viewer();
  // Without an account there is no key to keep the answer under.
  if (!a || me.uid.empty() || label.empty()) return;
  const Answer given{status, label, me.name, now()};
  // The answer sits under the account's uid in the acks map, so answering again replaces the
  // earlier answer.
  write({Write::update(announcementPath(id), {{"acks." + me.uid, answerJson(given)}})},
        core_._tkT("x.d9e48d05", "Réponse impossible."));
}

void MessagesPage::clearAnswer(const std::string& id) {
  const Viewer me = viewer();
  if (!announcement(id) || me.uid.empty()) return;
  // The whole entry under this uid is removed, so the viewer is back to unanswered.
  write({Write::update(announcementPath(id), {{"acks." + me.uid, deleteField()}})},
        core_._tkT("x.d9e48d05", "Réponse impossible."));
}

void MessagesPage::comment(const std::string& id, const std::string& text) {
  const Announcement* a = announcement(id);
  const Viewer me = viewer();
  if (!a || !visibleTo(*a, me, now())) return;
  if (auto problem = messageProblem(text)) {
    core_.showToast(core_._tkT(problem->first, problem->second), "error");
    return;
  }
  const std::int64_t at = now();
  // The stored text is trimmed, and the date string uses the local offset at sending time.
  const Comment c{newId(at), me.name, me.uid, trim(text), dayMonthTime(at, utcOffsetMinutes()), at};
  ++sequence_;
  write({Write::update(announcementPath(id), {{"replies", arrayUnion({commentJson(c)})}})},
        core_._tkT("x.e8568e7d", "Erreur lors de la réponse."));
}

void MessagesPage::togglePin(const std::string& id) {
  const Announcement* a = announcement(id);
  if (!a) return;
  // The new value is the opposite of the one last read, so two quick taps before a snapshot write
  // the same value twice.
  write({Write::update(announcementPath(id), {{"pinned", !a->pinned}})},
        core_._tkT("x.cd57172c", "Action impossible."));
}

void MessagesPage::toggleArchive(const std::string& id) {
  const Announcement* a = announcement(id);
  const Viewer me = viewer();
  if (!a || me.uid.empty()) return;
  // Archiving is per account, through the reader key. The toast shows before the commit returns.
  const bool archive = !archivedBy(*a, me);
  const Json key = Json::array({readerKey(me)});
  write({Write::update(announcementPath(id),
                       {{"archivedBy", archive ? arrayUnion(key) : arrayRemove(key)}})},
        core_._tkT("x.67267407", "Archivage impossible."));
  // Archiving the open announcement closes it, because it leaves the inbox.
  if (archive && openAnnouncement_ == id) openAnnouncement_.clear();
  core_.showToast(archive ? core_._tkT("x.9ee82873", "Annonce archivée.")
                          : core_._tkT("x.01425379", "Remise dans la boîte."),
                  "success", 1800);
}

void MessagesPage::remind(const std::string& id) {
  const Announcement* a = announcement(id);
  if (!a) return;
  // unread counts the recipients who have not read; with none left, no dialog opens.
  const ReadStats stats = readStats(*a, recipientsOf(*a));
  const int unread = stats.total - stats.read;
  if (unread <= 0) return;
  core_.dialogs().customConfirm(
      core_._tkT("p.remindUnread", "Relancer {n} joueur(s) qui n'ont pas lu ?", {{"n", unread}}),
      [this, id] {
        Cloud* cloud = core_.cloud();
        if (!cloud) return;
        const Json body = {{"clubId", core_.CLUB_CONFIG.clubId},
                           {"teamId", core_.CLUB_CONFIG.teamId},
                           {"announcementId", id}};
        std::weak_ptr<bool> alive = alive_;
        cloud->callCallable("remindAnnouncement", body, [this, alive](Result<Json> reply) {
          if (alive.expired() || !*alive.lock()) return;
          // The reply must be an object with an integer "sent", which the toast reports.
          if (!reply || !reply->is_object() || !(*reply)["sent"].is_number_integer()) {
            core_.showToast(core_._tkT("x.61662317", "Relance impossible."), "error");
            return;
          }
          const int sent = (*reply)["sent"].get<int>();
          core_.showToast(
              core_._tkT("x.a851bca1", "Relance envoyée à {n} joueur(s).", {{"n", sent}}),
              "success", 2500);
        });
      });
}

void MessagesPage::deleteAnnouncement(const std::string& id) {
  if (!announcement(id)) return;
  core_.dialogs().customConfirm(core_._tkT("x.9bb81e53", "Supprimer cette annonce ?"), [this, id] {
    // The id was caught when the dialog opened, so a different announcement opened since stays
    // open.
    if (openAnnouncement_ == id) openAnnouncement_.clear();
    write({Write::remove(announcementPath(id))}, core_._tkT("x.cd57172c", "Action impossible."));
  });
}

void MessagesPage::applyTemplate(int index) {
  if (!compose_) return;
  // The title, body, kind and action are overwritten; the audience, chosen players, pin and files
  // stay.
  const Template& t = kTemplates[index];
  compose_->draft.title = t.title;
  compose_->draft.content = t.body;
  compose_->draft.kind = t.kind;
  compose_->draft.action = t.action;
}

void MessagesPage::submitCompose(const PageEvent& e) {
  // busy is checked, so a submit already under way is not sent twice.
  if (!compose_ || compose_->busy) return;
  Draft& draft = compose_->draft;
  // The form's own fields win over what the live events kept.
  if (e.args.contains("title")) draft.title = boundedArg(e, "title", 4 * kMaxTitleChars);
  if (e.args.contains("content"))
    draft.content = boundedArg(e, "content", 4 * kMaxAnnouncementChars);
  const int offset = utcOffsetMinutes();
  // A missing or malformed date field becomes nullopt, so the draft has no due or publish time.
  draft.dueAt = localDateTime(e.arg("dueAt"), offset);
  draft.publishAt = localDateTime(e.arg("publishAt"), offset);
  if (auto problem = draftProblem(draft)) {
    compose_->error = core_._tkT(problem->first, problem->second);
    return;
  }
  // Attachments are rebuilt from the current files on each submit, so a removed file never goes
  // out. One still uploading stops publishing with a message.
  draft.attachments.clear();
  for (const ComposeFile& f : compose_->files) {
    if (f.uploading) {
      compose_->error =
          core_._tkT("x.f60943c3", "Attends la fin de l'envoi des pièces jointes.");
      return;
    }
    draft.attachments.push_back(f.attachment);
  }
  const Viewer me = viewer();
  const std::int64_t at = now();
  // A publish time after now means the announcement is only scheduled, which picks the toast.
  const bool later = draft.publishAt && *draft.publishAt > at;
  Json doc = announcementDocument(draft, me.name, me.uid, at);
  // The composer closes before the commit returns; a refused commit shows only the failure toast.
  compose_.reset();
  write({Write::set(announcementPath(newId(at)), std::move(doc))},
        core_._tkT("x.b561cbdb", "Erreur lors de la publication."));
  core_.showToast(later ? core_._tkT("x.bd51b907", "Annonce programmée.")
                        : core_._tkT("x.5c9d3758", "Annonce publiée."),
                  "success");
}

// --- conversations ---

void MessagesPage::startPlayerConversation() {
  const Viewer me = viewer();
  if (me.uid.empty()) {
    core_.showToast(core_._tkT("x.98c75bec", "Impossible d'ouvrir la conversation."), "error");
    return;
  }
  // A player has one conversation; an existing one is reopened instead of adding another.
  if (auto existing = messaging::playerConversation(conversations_, me.uid)) {
    openConversation(existing->id);
    return;
  }
  const std::string id = newId(now());
  write({Write::set(requestPath(id),
                    messaging::playerConversation(me.uid, me.playerId, me.name, now()))},
        core_._tkT("x.98c75bec", "Impossible d'ouvrir la conversation."));
  // The new id is opened before the listener delivers the document. Until then conversation()
  // finds nothing, so sending shows the failure toast.
  openConversation_ = id;
}

void MessagesPage::startConversationWith(int playerId) {
  const auto linked = accounts_.find(playerId);
  // The player needs at least one linked account; the new conversation targets the first.
  if (linked == accounts_.end() || linked->second.empty()) {
    core_.showToast(core_._tkT("x.962edcb8", "Ce joueur n'a pas encore de compte lié."), "warning");
    return;
  }
  picker_.reset();
  // An existing conversation with any of his accounts is reopened instead.
  if (auto existing = conversationWith(conversations_, linked->second)) {
    openConversation(existing->id);
    return;
  }
  std::string name;
  // The last roster entry with that number gives the name; it stays empty when none matches.
  for (const RosterEntry& p : roster())
    if (p.number == playerId) name = p.name;
  const Viewer me = viewer();
  const std::string id = newId(now());
  write({Write::set(requestPath(id),
                    staffConversation(me.uid, linked->second.front(), name, me.name, now()))},
        core_._tkT("x.98c75bec", "Impossible d'ouvrir la conversation."));
  openConversation_ = id;
}

void MessagesPage::openConversation(const std::string& id) {
  const Conversation* c = conversation(id);
  if (!c) return;
  openConversation_ = id;
  // Opening writes the seen counters, which clears the unread state and the badge.
  markSeen(*c);
}

void MessagesPage::markSeen(const Conversation& c) {
  // Nothing is written when the counters already match; this ends the cycle that onConversations
  // starts by calling this on every snapshot.
  if (auto fields = seenFields(c, trokaIsStaff(core_)))
    write({Write::update(requestPath(c.id), std::move(*fields))},
          core_._tkT("x.cd57172c", "Action impossible."));
}

void MessagesPage::sendMessage(const std::string& text) {
  if (!conversation(openConversation_) || viewer().uid.empty()) {
    core_.showToast(core_._tkT("x.87446704", "Envoi impossible."), "error");
    return;
  }
  if (auto problem = messageProblem(text)) {
    core_.showToast(core_._tkT(problem->first, problem->second), "error");
    return;
  }
  ChatMessage m;
  // The trimmed text is stored; messageProblem already rejected blank and over-long input.
  m.content = trim(text);
  appendMessage(std::move(m), core_._tkT("x.87446704", "Envoi impossible."));
}

void MessagesPage::appendMessage(ChatMessage m, std::string failure) {
  const Conversation* c = conversation(openConversation_);
  const Viewer me = viewer();
  if (!c || me.uid.empty()) {
    core_.showToast(failure, "error");
    return;
  }
  const std::int64_t at = now();
  m.id = newId(at);
  m.authorName = me.name;
  m.authorUid = me.uid;
  m.at = at;
  m.date = dayMonthTime(at, utcOffsetMinutes());
  m.fromCoach = me.staff;
  // The new message is counted in the sender's own seen counter, so it is never unread for him.
  // Example: three replies and a player sends, so readByPlayer becomes 4. Staff, seen at 3, now
  // see it as unread.
  const int count = static_cast<int>(c->replies.size()) + 1;
  // lastMessageAt moves the conversation to the top of ordered.
  Json fields = {{"replies", arrayUnion({messageJson(m)})}, {"lastMessageAt", at}};
  if (me.staff) {
    fields["staffSeenCount"] = count;
  } else {
    fields["readByPlayer"] = count;
  }
  // The id stays in pending_ until the commit callback runs, on success or failure.
  pending_.insert(m.id);
  ++sequence_;
  std::weak_ptr<bool> alive = alive_;
  write({Write::update(requestPath(c->id), std::move(fields))}, std::move(failure),
        [this, alive, id = m.id] {
          if (alive.expired() || !*alive.lock()) return;
          pending_.erase(id);
          invalidate();
        });
}

const ChatMessage* MessagesPage::openMessage(const std::string& id) const {
  const Conversation* c = conversation(openConversation_);
  if (!c || id.empty()) return nullptr;
  for (const ChatMessage& m : c->replies)
    if (m.id == id) return &m;
  return nullptr;
}

void MessagesPage::removeMessage(const std::string& id) {
  const ChatMessage* m = openMessage(id);
  // The check runs before the dialog; inside it the message is looked up again, since it may be
  // gone by the time the user confirms.
  if (!m || !mayChange(*m, viewer())) return;
  core_.dialogs().customConfirm(core_._tkT("x.882e11da", "Supprimer ce message ?"), [this, id] {
    const ChatMessage* m = openMessage(id);
    if (!m) return;
    if (editingMessage_ == id) editingMessage_.clear();
    // The stored entry as read is removed, so the union element is matched exactly.
    write({Write::update(requestPath(openConversation_),
                         {{"replies", arrayRemove(Json::array({m->stored}))}})},
          core_._tkT("x.0dffe4f9", "Suppression impossible."));
  });
}

void MessagesPage::editMessage(const std::string& id, const std::string& text) {
  const ChatMessage* m = openMessage(id);
  if (!m || !m->mediaUrl.empty() || !mayChange(*m, viewer())) return;
  if (auto problem = messageProblem(text)) {
    core_.showToast(core_._tkT(problem->first, problem->second), "error");
    return;
  }
  editingMessage_.clear();
  // Unchanged text just leaves edit mode without writing.
  if (trim(text) == m->content) return;
  ChatMessage changed = *m;
  changed.content = trim(text);
  changed.edited = true;
  // Out and back in, in one commit: the thread orders messages by their time, which stays.
  const std::string path = requestPath(openConversation_);
  // The changed copy keeps its id and `at`, so after sorting it stays in place. Both updates go in
  // one commit, so no snapshot shows the message missing.
  write({Write::update(path, {{"replies", arrayRemove(Json::array({m->stored}))}}),
         Write::update(path, {{"replies", arrayUnion({messageJson(changed)})}})},
        core_._tkT("x.87446704", "Envoi impossible."));
}

void MessagesPage::sendMedia(const PageEvent& e) {
  const std::optional<PageFile> file = e.file();
  Cloud* cloud = core_.cloud();
  const std::string failure = core_._tkT("x.f6e7e5a6", "Erreur lors de l'envoi du média.");
  if (!file || !cloud || !conversation(openConversation_)) return;
  // Size is checked against both the picker's own flag and the byte count.
  if (file->tooLarge || file->bytes.size() > kMaxAttachmentBytes) {
    core_.showToast(core_._tkT("x.64457ae9", "Fichier trop volumineux (max 25 Mo)."), "error");
    return;
  }
  // The type comes from the first 512 bytes, not from the file name. substr is fine on shorter
  // files.
  const std::string type = sniffContentType(std::string_view(file->bytes).substr(0, 512));
  const auto kind = mediaKind(type);
  if (!kind) {
    core_.showToast(
        core_._tkT("x.1bf34ce0", "Format non supporté (photo ou vidéo uniquement)."), "error");
    return;
  }
  core_.showToast(core_._tkT("x.aa559c57", "Envoi du média…"), "info", 2500);
  // The extension comes from the file name, else from the kind; the random suffix keeps two
  // uploads in the same millisecond apart.
  const std::string path =
      mediaPath(core_.CLUB_CONFIG.clubId, now(), randomSuffix(), file->name, *kind);
  std::weak_ptr<bool> alive = alive_;
  cloud->upload(path, file->bytes, type, [](double) {},
                [this, alive, failure, kind = *kind, conversationId = openConversation_](
                    Result<std::string> url) {
                  if (alive.expired() || !*alive.lock()) return;
                  // An upload that finishes after the user changed conversation is not appended,
                  // so it cannot land in another thread.
                  if (!url || openConversation_ != conversationId) {
                    if (!url) log::warn("messages", "média refusé : " + url.error().message);
                    core_.showToast(failure, "error");
                    return;
                  }
                  ChatMessage m;
                  m.mediaUrl = *url;
                  m.mediaType = kind;
                  appendMessage(std::move(m), failure);
                });
}

void MessagesPage::sendGif(const std::string& url) {
  const std::string failure = core_._tkT("x.d05911ea", "Erreur lors de l'envoi du GIF.");
  // The GIF address is appended as a message, so only http and https are accepted.
  if (!openableAddress(url)) {
    core_.showToast(failure, "error");
    return;
  }
  ChatMessage m;
  m.mediaUrl = url;
  m.mediaType = "gif";
  appendMessage(std::move(m), failure);
}

void MessagesPage::searchGifs() {
  Cloud* cloud = core_.cloud();
  if (!gifPicker_ || !cloud) return;
  // Each search gets a new number and its reply is dropped unless that number is still the latest.
  // Example: requests 3 and 4 go out, and a late reply to 3 is ignored.
  const std::uint64_t request = ++gifPicker_->request;
  gifPicker_->state = "loading";
  invalidate();
  const Json body = {{"clubId", core_.CLUB_CONFIG.clubId}, {"q", trim(gifPicker_->query)}};
  std::weak_ptr<bool> alive = alive_;
  cloud->callCallable("searchGifs", body, [this, alive, request](Result<Json> reply) {
    if (alive.expired() || !*alive.lock() || !gifPicker_ || gifPicker_->request != request) return;
    gifPicker_->gifs.clear();
    if (!reply || !reply->is_object()) {
      gifPicker_->state = "error";
    } else if ((*reply).value("missingKey", false)) {
      gifPicker_->state = "missing-key";
    } else {
      gifPicker_->state.clear();
      const Json& gifs = (*reply)["gifs"];
      if (gifs.is_array()) {
        for (const Json& g : gifs) {
          GifChoice choice{textField(g, "preview"), textField(g, "url")};
          // Both addresses must be openable, and at most 24 choices are kept.
          if (openableAddress(choice.preview) && openableAddress(choice.url))
            gifPicker_->gifs.push_back(std::move(choice));
          if (gifPicker_->gifs.size() >= 24) break;
        }
      }
    }
    invalidate();
  });
}

// --- the composer's files ---

void MessagesPage::addComposeFile(const PageEvent& e) {
  const std::optional<PageFile> file = e.file();
  Cloud* cloud = core_.cloud();
  if (!compose_ || !file || !cloud) return;
  // A nameless file is called "fichier", and names are cut to 200 bytes.
  const std::string name = file->name.empty() ? std::string("fichier") : file->name.substr(0, 200);
  if (file->tooLarge || file->bytes.size() > kMaxAttachmentBytes) {
    core_.showToast(core_._tkT("x.c844f64a", "« {file} » dépasse 25 Mo.", {{"file", name}}),
                    "error");
    return;
  }
  // Files beyond kMaxAttachments are ignored without a message.
  if (compose_->files.size() >= kMaxAttachments) return;
  const std::string type = sniffContentType(std::string_view(file->bytes).substr(0, 512));
  ComposeFile entry;
  // A counter that only grows, so the callback finds its own entry even after others were removed.
  entry.id = ++uploads_;
  // The address stays empty until the upload returns.
  entry.attachment = {name, "", type, static_cast<std::int64_t>(file->bytes.size())};
  compose_->files.push_back(entry);
  const std::string path = attachmentPath(core_.CLUB_CONFIG.clubId, now(), randomSuffix(), name);
  std::weak_ptr<bool> alive = alive_;
  cloud->upload(path, file->bytes, type, [](double) {},
                [this, alive, id = entry.id, name](Result<std::string> url) {
                  if (alive.expired() || !*alive.lock()) return;
                  if (!url) log::warn("messages", "pièce jointe refusée : " + url.error().message);
                  // The composer may have closed or the file been removed meanwhile, in which case
                  // nothing matches and only the toast and redraw happen.
                  if (compose_) {
                    auto& files = compose_->files;
                    for (auto it = files.begin(); it != files.end(); ++it) {
                      if (it->id != id) continue;
                      if (url) {
                        it->attachment.url = *url;
                        it->uploading = false;
                      } else {
                        // A failed upload is taken out of the list. The loop breaks right after,
                        // since erase invalidates the iterator.
                        files.erase(it);
                      }
                      break;
                    }
                  }
                  if (!url)
                    core_.showToast(core_._tkT("x.c918fa76", "Envoi de « {name} » impossible.",
                                               {{"name", name}}),
                                    "error");
                  invalidate();
                });
}

void MessagesPage::removeComposeFile(std::uint64_t id) {
  if (!compose_) return;
  auto& files = compose_->files;
  // Removing a file that is still uploading makes its callback find nothing to update.
  files.erase(std::remove_if(files.begin(), files.end(),
                             [id](const ComposeFile& f) { return f.id == id; }),
              files.end());
}

void MessagesPage::deleteConversation(const std::string& id) {
  const Conversation* c = conversation(id);
  // Checked before the dialog opens; the confirmed write deletes the whole document with its
  // messages.
  if (!c || !mayDelete(*c, viewer())) return;
  core_.dialogs().customConfirm(core_._tkT("x.d93fe71f", "Supprimer cette conversation ?"), [this,
                                                                                             id] {
    if (openConversation_ == id) openConversation_.clear();
    write({Write::remove(requestPath(id))}, core_._tkT("x.0dffe4f9", "Suppression impossible."));
  });
}

}  // namespace troka
