#pragma once
// The messages view ("messages-view"): the team's announcements ("Annonces": list, folders,
// search, detail with read marks, answers and comments, the staff's follow-up and composer) and
// the private conversations between a player and the staff ("dm": list, thread, sending).
//
// Its listeners start once the team's data is loaded (or when the view opens) and follow the
// signed-in account and the active team, so the unread counts are there before the view is
// opened; snapshots redraw the view. Writes go through the cloud client, which shows them at once
// and keeps those made offline until the network returns: a message sent then is listed as
// pending until the service has it. Every staff action is checked here before it runs; the
// cloud's rules check again.
//
// Lives as long as its core; everything runs on the core's executor.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/cloud/cloud.h"
#include "base/scheduler.h"
#include "messaging/announcements.h"
#include "messaging/attachments.h"
#include "messaging/conversations.h"

namespace troka {

class Core;
class Html;
struct PageEvent;

class MessagesPage {
 public:
  static constexpr const char* kViewId = "messages-view";

  explicit MessagesPage(Core& core);
  ~MessagesPage();

  // What the badges count: unread announcements and unread conversations.
  int unreadAnnouncements() const;
  int unreadConversations() const;
  // The announcements `viewer` sees, newest first.
  std::vector<messaging::Announcement> visibleAnnouncements() const;
  const std::vector<messaging::Conversation>& conversations() const { return conversations_; }
  messaging::Viewer viewer() const;

  void render(Html& html) const;

 private:
  // A file of the composer: uploading until its address is known.
  struct ComposeFile {
    std::uint64_t id = 0;
    messaging::Attachment attachment;
    bool uploading = true;
  };
  struct Compose {
    messaging::Draft draft;
    std::vector<ComposeFile> files;
    std::string error;
    bool busy = false;
  };
  // One GIF offered by the picker: what it shows and the address sent.
  struct GifChoice {
    std::string preview, url;
  };
  struct GifPicker {
    std::string query;
    std::vector<GifChoice> gifs;
    std::string state;  // "loading", "error", "missing-key", "" once loaded
    std::uint64_t request = 0;  // answers to an older search are dropped
    TimerId debounce = 0;
  };
  struct Listening {
    std::string key;  // club, team, account and role the listeners were started for
    std::vector<ListenerId> ids;
  };

  // Starts (or restarts, after a change of account, role or team) the listeners.
  void ensureListening();
  void stopListening();
  void onAnnouncements(const QuerySnapshot& snap);
  void onConversations(int source, const QuerySnapshot& snap);
  void onMembers(const QuerySnapshot& snap);
  void invalidate();
  std::int64_t now() const;
  int utcOffsetMinutes() const;
  std::vector<messaging::RosterEntry> roster() const;
  std::vector<messaging::Recipient> recipientsOf(const messaging::Announcement& a) const;
  const messaging::Announcement* announcement(const std::string& id) const;
  const messaging::Conversation* conversation(const std::string& id) const;
  std::string announcementPath(const std::string& id) const;
  std::string requestPath(const std::string& id) const;
  // Commits `writes`; a refusal or failure shows `failure` (a French text already translated).
  void write(std::vector<Write> writes, std::string failure, std::function<void()> done = nullptr);

  // Announcements.
  void openAnnouncement(const std::string& id);
  void answer(const std::string& id, const std::string& status, const std::string& label);
  void clearAnswer(const std::string& id);
  void comment(const std::string& id, const std::string& text);
  void togglePin(const std::string& id);
  void toggleArchive(const std::string& id);
  void deleteAnnouncement(const std::string& id);
  // Asks the service to remind those who have not read `id` (staff, only when someone has not).
  void remind(const std::string& id);
  void submitCompose(const PageEvent& e);
  void applyTemplate(int index);
  // Uploads a picked file to the composer's attachments at once.
  void addComposeFile(const PageEvent& e);
  void removeComposeFile(std::uint64_t id);

  // Conversations.
  void startPlayerConversation();
  void startConversationWith(int playerId);
  void openConversation(const std::string& id);
  void markSeen(const messaging::Conversation& c);
  void sendMessage(const std::string& text);
  // Uploads a picture or video and sends it as a message of the open conversation.
  void sendMedia(const PageEvent& e);
  void sendGif(const std::string& url);
  // Appends `m` to the open conversation; `failure` is shown when the service refuses it.
  void appendMessage(messaging::ChatMessage m, std::string failure);
  // Takes message `id` out of the open conversation, or puts `text` in its place.
  void removeMessage(const std::string& id);
  void editMessage(const std::string& id, const std::string& text);
  const messaging::ChatMessage* openMessage(const std::string& id) const;
  void searchGifs();
  void deleteConversation(const std::string& id);

  // Views (messages_view.cc).
  void renderTabs(Html& h) const;
  void renderAnnouncements(Html& h) const;
  void renderAnnouncementRow(Html& h, const messaging::Announcement& a) const;
  void renderAnnouncementDetail(Html& h, const messaging::Announcement& a) const;
  void renderFollowUp(Html& h, const messaging::Announcement& a) const;
  void renderCompose(Html& h) const;
  void renderConversations(Html& h) const;
  void renderThread(Html& h, const messaging::Conversation& c) const;
  void renderPicker(Html& h) const;
  void renderGifPicker(Html& h) const;
  void renderAttachments(Html& h, const messaging::Announcement& a) const;
  // The home's widget: the two latest announcements this account sees.
  void renderHomeWidget(Html& h) const;
  std::string periodLabel(messaging::Period period) const;
  std::string announcementTitle(const messaging::Announcement& a) const;

  Core& core_;
  Listening listening_;
  std::vector<messaging::Announcement> announcements_;
  // The player's two listeners (opened by him, addressed to him), or the staff's one.
  std::vector<messaging::Conversation> conversationSources_[2];
  std::vector<messaging::Conversation> conversations_;
  messaging::AccountMap accounts_;
  bool announcementsLoaded_ = false;

  std::string tab_ = "annonces";
  messaging::Folder folder_ = messaging::Folder::kInbox;
  std::string search_;
  std::string openAnnouncement_;
  std::string openConversation_;
  std::optional<Compose> compose_;
  std::optional<std::string> picker_;  // the player chooser and its search
  std::optional<GifPicker> gifPicker_;
  std::string editingMessage_;  // the message of the open conversation being edited
  // Messages written here that the service has not confirmed yet, by id.
  std::set<std::string> pending_;
  std::uint64_t sequence_ = 0;
  std::uint64_t uploads_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace troka
