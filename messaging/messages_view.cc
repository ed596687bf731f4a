/*
 * Renders the messages page as HTML through an Html builder: a header with two tabs and a write
 * button, then the announcements side (list, detail or compose form) or the private conversations
 * side (list or thread), plus modal pickers and a home-screen widget. Which branch renders is
 * decided only by MessagesPage members read here, such as tab_, folder_, search_, compose_,
 * picker_, gifPicker_, openAnnouncement_, openConversation_, editingMessage_ and pending_.
 * Interactive elements carry a data-action name and a JSON data-args payload for the event side to
 * act on. render is the entry point; each renderX method opens and closes its own elements, so the
 * output only nests correctly while every open has its matching close. Whether the viewer is staff
 * switches labels, buttons and follow-up sections throughout.
 */
#include <algorithm>

#include "base/html.h"
#include "base/strings.h"
#include "core/core.h"
#include "core/nav/navigation.h"
#include "core/nav/guards.h"
#include "messaging/messages_page.h"
#include "wire/message_limits.h"

namespace troka {
namespace {

using namespace messaging;

// Builds the one-key JSON payload used by every per-item button in this file, so their handlers
// all receive the same shape; for example id "a7" gives {"id":"a7"}.
std::string idArgs(const std::string& id) { return Json{{"id", id}}.dump(); }

// Adds the badge span only when nav::badgeText returns non-empty text; any count it maps to an
// empty string adds no element at all.
void badge(Html& h, int count) {
  const std::string text = nav::badgeText(count);
  if (!text.empty()) h.element("span", {{"class", "msg-badge"}}, text);
}

// Returns the first UTF-8 character of the name for the avatar, not just its first byte. Starting
// at one byte, the loop takes every following continuation byte (top two bits 10, tested by
// masking with 0xC0 and comparing with 0x80). For "Élodie", whose É is two bytes, both bytes are
// returned; an empty name gives "?". The size check stops a cut-off sequence at the end of the
// string from reading past it.
std::string initialOf(const std::string& name) {
  if (name.empty()) return "?";
  std::size_t length = 1;
  while (length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
    ++length;
  return name.substr(0, length);
}

// Text with its line breaks kept: one span per line, a <br> between them.
void multiline(Html& h, const char* tag, const char* cls, const std::string& text) {
  h.open(tag, {{"class", cls}});
  std::size_t start = 0;
  // Each pass emits the text up to the next newline; npos as the substr length takes the rest.
  // "a\nb" gives text a, br, text b. Empty text still gives one empty text node, and a trailing
  // newline gives a br followed by an empty text node.
  while (true) {
    const std::size_t end = text.find('\n', start);
    h.text(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    h.empty("br");
    start = end + 1;
  }
  h.close(tag);
}

}  // namespace

// Maps each Period to its translated group heading. The switch has no default, so the empty return
// after it only covers values outside the five enumerators.
std::string MessagesPage::periodLabel(Period period) const {
  switch (period) {
    case Period::kToday:
      return core_._tkT("x.baca97f6", "Aujourd'hui");
    case Period::kThisWeek:
      return core_._tkT("x.af7dc0a9", "Cette semaine");
    case Period::kLastWeek:
      return core_._tkT("x.0a658d49", "La semaine dernière");
    case Period::kThisMonth:
      return core_._tkT("x.3004283c", "Ce mois-ci");
    case Period::kOlder:
      return core_._tkT("x.ea06a6e9", "Plus ancien");
  }
  return "";
}

// Title fallback chain: an explicit title wins; next, a convocation that names an opponent gets
// the "vs {opponent}" line; next, the first 60 characters of the content through firstCharacters;
// last, the generic label. A convocation without an opponent therefore falls through to its
// content.
std::string MessagesPage::announcementTitle(const Announcement& a) const {
  if (!a.title.empty()) return a.title;
  if (a.type == "convocation" && !a.opponent.empty())
    return core_._tkT("x.5208d72c", "Convocation — vs {opponent}", {{"opponent", a.opponent}});
  if (!a.content.empty()) return firstCharacters(a.content, 60);
  return core_._tkT("x.0e5950f7", "Annonce");
}

// Staff get a compose button whose action follows the tab: starting a new private message on the
// dm tab, opening the announcement form otherwise. Non-staff always get the write-to-staff button,
// which starts a private message.
void MessagesPage::render(Html& h) const {
  const bool staff = trokaIsStaff(core_);
  h.open("div", {{"id", "messages-page"}, {"class", "messages-page"}});
  h.open("header", {{"class", "msg-header"}});
  renderTabs(h);
  if (staff) {
    h.element("button",
              {{"id", "msg-compose-btn"},
               {"class", "btn btn-primary"},
               {"data-action", tab_ == "dm" ? "msg-dm-new" : "msg-compose-open"}},
              core_._tkT("x.04e59740", "Rédiger"));
  } else {
    h.element(
        "button",
        {{"id", "msg-write-staff"}, {"class", "btn btn-primary"}, {"data-action", "msg-dm-new"}},
        core_._tkT("x.56b2d93c", "Écrire au staff"));
  }
  h.close("header");
  if (tab_ == "dm") {
    renderConversations(h);
  } else {
    renderAnnouncements(h);
  }
  // The player picker modal is drawn inside the page div after the tab body whenever picker_ holds
  // a value, whichever tab is showing.
  if (picker_) renderPicker(h);
  h.close("div");
}

// Both the active class and aria-selected come from comparing tab_ with the tab id, so a tab_ that
// matches neither id leaves no tab marked active.
void MessagesPage::renderTabs(Html& h) const {
  h.open("nav", {{"id", "msg-tabs"}, {"class", "msg-tabs"}, {"role", "tablist"}});
  const struct {
    const char* id;
    std::string label;
    int count;
  } kTabs[] = {{"annonces", core_._tkT("x.981019a8", "Annonces"), unreadAnnouncements()},
               {"dm", core_._tkT("x.f808fe10", "Messages privés"), unreadConversations()}};
  for (const auto& t : kTabs) {
    // The label text goes first and the badge after it, both inside the button; data-args carries
    // the tab id under the key "tab".
    h.open("button", {{"class", tab_ == t.id ? "msg-tab active" : "msg-tab"},
                      {"role", "tab"},
                      {"data-tab", t.id},
                      {"data-action", "msg-tab"},
                      {"data-args", Json{{"tab", t.id}}.dump()},
                      {"aria-selected", tab_ == t.id ? "true" : "false"}})
        .text(t.label);
    badge(h, t.count);
    h.close("button");
  }
  h.close("nav");
}

// --- announcements ---

void MessagesPage::renderAnnouncements(Html& h) const {
  // Order of precedence: the compose form whenever compose_ is set, then the detail of
  // openAnnouncement_ if announcement() finds it, otherwise the list. An open id that no longer
  // matches anything falls through to the list.
  const Viewer me = viewer();
  if (compose_) return renderCompose(h);
  if (const Announcement* open = announcement(openAnnouncement_))
    return renderAnnouncementDetail(h, *open);

  const std::vector<Announcement> visible = visibleAnnouncements();
  struct FolderTab {
    Folder folder;
    const char* id;
    std::string label;
  };
  std::vector<FolderTab> folders = {
      {Folder::kInbox, "inbox", core_._tkT("x.cbe91c47", "Boîte")},
      {Folder::kUnread, "unread", core_._tkT("x.0da0bf3d", "Non lues")},
      {Folder::kTodo, "todo",
       me.staff ? core_._tkT("x.539f6f46", "Sans réponse") : core_._tkT("x.db4de492", "À traiter")},
      {Folder::kPinned, "pinned", core_._tkT("x.512becd4", "Épinglées")}};
  if (me.staff) folders.push_back({Folder::kSent, "sent", core_._tkT("x.26ef0885", "Envoyées")});
  folders.push_back({Folder::kArchived, "archived", core_._tkT("x.19709e43", "Archivées")});

  h.open("div", {{"class", "msg-toolbar"}});
  // The search box shows search_ as its value and sends live msg-search events; input is capped at
  // 200 characters.
  h.empty("input", {{"id", "msg-search"},
                    {"class", "troka-input"},
                    {"type", "search"},
                    {"value", search_},
                    {"data-action", "msg-search"},
                    {"data-live", ""},
                    {"data-key", "msg-search"},
                    {"placeholder", core_._tkT("common.search", "Rechercher")},
                    {"maxlength", "200"}});
  h.open("div", {{"id", "announce-folders"}, {"class", "msg-folders"}});
  for (const FolderTab& f : folders) {
    std::vector<Recipient> none;
    const int count =
        static_cast<int>(std::count_if(visible.begin(), visible.end(), [&](const Announcement& a) {
          return inFolder(a, f.folder, me,
                          f.folder == Folder::kTodo && me.staff ? recipientsOf(a) : none);
        }));
    std::string cls = "msg-folder";
    if (folder_ == f.folder) cls += " active";
    if (f.folder == Folder::kTodo && count > 0) cls += " highlight";
    h.open("button", {{"class", cls},
                      {"data-folder", f.id},
                      {"data-action", "msg-folder"},
                      {"data-args", Json{{"folder", f.id}}.dump()}})
        .text(f.label)
        .element("span", {{"class", "msg-folder-count"}}, std::to_string(count))
        .close("button");
  }
  h.close("div").close("div");

  // The shown list applies the search first, then the same folder test with the same recipients
  // rule as the counts.
  std::vector<Announcement> shown;
  for (const Announcement& a : visible) {
    if (!matchesSearch(a, search_)) continue;
    if (!inFolder(
            a, folder_, me,
            folder_ == Folder::kTodo && me.staff ? recipientsOf(a) : std::vector<Recipient>{}))
      continue;
    shown.push_back(a);
  }
  h.open("div", {{"id", "announce-list"}, {"class", "announce-list"}});
  if (shown.empty()) {
    std::string empty = core_._tkT("x.84d53e87", "Aucune annonce ici.");
    if (!trim(search_).empty()) {
      empty = core_._tkT("x.44380c4a", "Aucune annonce ne correspond à cette recherche.");
    } else if (folder_ == Folder::kTodo) {
      empty = me.staff ? core_._tkT("x.4020f117", "Tout le monde a répondu.")
                       : core_._tkT("x.3606ab65", "Rien à traiter. Tout est à jour.");
    } else if (folder_ == Folder::kArchived) {
      empty = core_._tkT("x.5db12b77", "Aucune annonce archivée.");
    } else if (folder_ == Folder::kSent) {
      empty = core_._tkT("x.dfa773a4", "Tu n'as encore rien publié.");
    }
    h.element("p", {{"class", "msg-empty"}}, empty);
  }
  // Outside the pinned folder, pinned announcements go under one pinned heading, emitted before
  // the first pinned row only. Every other row gets a period heading each time its period differs
  // from the previous row's. For pinned A, then B and C from today, then D from this week, the
  // headings are Pinned, Today, This week. Inside the pinned folder every row is grouped by period
  // alone.
  const bool pinnedAhead = folder_ != Folder::kPinned;
  std::optional<Period> group;
  bool pinnedGroup = false;
  // The UTC offset is read once and used for every row's period.
  const int offset = utcOffsetMinutes();
  for (const Announcement& a : orderedForList(shown, pinnedAhead)) {
    if (pinnedAhead && a.pinned) {
      if (!pinnedGroup)
        h.element("h4", {{"class", "announce-group"}}, core_._tkT("x.512becd4", "Épinglées"));
      pinnedGroup = true;
    } else {
      // Each row's period is computed against now() and compared with the last period seen; group
      // stays empty until the first non-pinned row, so that row always gets a heading.
      const Period period = periodOf(a.timestamp, now(), offset);
      if (!group || *group != period)
        h.element("h4", {{"class", "announce-group"}}, periodLabel(period));
      group = period;
    }
    renderAnnouncementRow(h, a);
  }
  h.close("div");
}

// One clickable row per announcement. Unread comes from readBy for this viewer, and an empty
// author name shows as "Coach". Chips are chosen from the type, kind, action and due date, and for
// staff also from scheduling and audience.
void MessagesPage::renderAnnouncementRow(Html& h, const Announcement& a) const {
  const Viewer me = viewer();
  const int offset = utcOffsetMinutes();
  const bool unread = !readBy(a, me);
  const std::string author = a.authorName.empty() ? std::string("Coach") : a.authorName;
  h.open("button", {{"class", unread ? "announce-row unread" : "announce-row"},
                    {"data-id", a.id},
                    {"data-action", "msg-open-announce"},
                    {"data-args", idArgs(a.id)}});
  // The unread marker is an empty span, so its aria-label is the only text it gives to screen
  // readers.
  if (unread)
    h.element("span",
              {{"class", "announce-unread"}, {"aria-label", core_._tkT("x.0da0bf3d", "Non lues")}},
              "");
  h.element("span", {{"class", "announce-avatar"}}, initialOf(author));
  h.open("span", {{"class", "announce-main"}});
  h.open("span", {{"class", "announce-top"}})
      .element("span", {{"class", "announce-author"}}, author)
      .element("span", {{"class", "announce-date"}},
               periodOf(a.timestamp, now(), offset) == Period::kToday
                   ? hourMinute(a.timestamp, offset)
                   : dayMonth(a.timestamp, offset))
      .close("span");
  h.element("strong", {{"class", "announce-title"}}, announcementTitle(a));
  h.element("span", {{"class", "announce-preview"}},
            a.type == "convocation" ? core_._tkT("x.fda0dcb6", "Match à venir")
                                    : firstCharacters(a.content, 110));
  h.open("span", {{"class", "announce-chips"}});
  if (a.type == "convocation")
    h.element("span", {{"class", "chip"}}, core_._tkT("x.59954a07", "Convoc"));
  if (a.type == "training_plan")
    h.element("span", {{"class", "chip"}}, core_._tkT("x.3bb8fdd3", "Séance"));
  if (a.kind == "urgent")
    h.element("span", {{"class", "chip chip-urgent"}}, core_._tkT("x.ecb26f46", "Urgent"));
  // Any action other than "none" counts as awaiting a reply.
  if (a.action != "none")
    h.element("span", {{"class", "chip"}}, core_._tkT("x.a3364a15", "Réponse attendue"));
  if (me.staff) {
    if (scheduled(a, now()))
      h.element("span", {{"class", "chip chip-scheduled"}}, core_._tkT("x.b64f5c66", "Programmée"));
    if (a.audience == "staff")
      h.element("span", {{"class", "chip"}}, core_._tkT("x.a4730a22", "Staff"));
    // For a custom audience the chip counts the chosen player ids; three ids give "3 dest.".
    if (a.audience == "custom")
      h.element("span", {{"class", "chip"}},
                core_._tkT("x.3f29b70c", "{n} dest.",
                           {{"n", static_cast<int>(a.audiencePlayerIds.size())}}));
  }
  // The due chip counts as past only when the due time is strictly earlier than now(), and then
  // switches both its class and its wording.
  if (a.dueAt) {
    const bool past = *a.dueAt < now();
    h.element(
        "span", {{"class", past ? "chip chip-due past" : "chip chip-due"}},
        past
            ? core_._tkT("x.fae47d7c", "Échu {date}", {{"date", dayMonthTime(*a.dueAt, offset)}})
            : core_._tkT("x.b74bd34f", "Avant {date}", {{"date", dayMonthTime(*a.dueAt, offset)}}));
  }
  if (!a.attachments.empty())
    h.element("span", {{"class", "chip"}}, "📎 " + std::to_string(a.attachments.size()));
  h.close("span");
  // Staff see read progress from readStats over the recipients. The fill gets the full class only
  // when total is above zero and every recipient has read, so an announcement with no recipients
  // never shows as full; the width comes from stats.percent().
  if (me.staff) {
    const ReadStats stats = readStats(a, recipientsOf(a));
    h.open("span", {{"class", "announce-read"}})
        .element("span", {{"class", "announce-read-count"}},
                 core_._tkT("x.61ff75d7", "{read}/{total} lu",
                            {{"read", stats.read}, {"total", stats.total}}))
        .open("span", {{"class", "msg-bar"}})
        .empty("span", {{"class", stats.total > 0 && stats.read == stats.total ? "msg-bar-fill full"
                                                                               : "msg-bar-fill"},
                        {"style", "width:" + std::to_string(stats.percent()) + "%"}})
        .close("span")
        .close("span");
  } else if (a.action != "none" && !me.uid.empty()) {
    const auto mine = a.acks.find(me.uid);
    h.element("span", {{"class", "announce-answer"}},
              mine == a.acks.end() ? core_._tkT("x.6f7c5ab8", "À répondre")
                                   : core_._tkT("x.75a0107b", "Répondu : {answer}",
                                                {{"answer", mine->second.label}}));
  }
  h.close("span");
  h.close("button");
}

// Detail view: a bar with back, an archive toggle whose label follows archivedBy for this viewer,
// and for staff a pin toggle and delete. The meta line joins the author (default "Coach") with the
// full date and time. The content goes through multiline so its line breaks survive.
void MessagesPage::renderAnnouncementDetail(Html& h, const Announcement& a) const {
  const Viewer me = viewer();
  h.open("article", {{"id", "announce-detail"}, {"class", "announce-detail"}, {"data-id", a.id}});
  h.open("div", {{"class", "announce-detail-bar"}})
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "msg-close-announce"}},
               core_._tkT("x.ca5f444e", "← Retour"))
      .element("button",
               {{"id", "announce-archive"},
                {"class", "btn btn-ghost"},
                {"data-action", "msg-archive"},
                {"data-args", idArgs(a.id)}},
               archivedBy(a, me) ? core_._tkT("x.4d1ef66f", "Désarchiver")
                                 : core_._tkT("x.5d86b039", "Archiver"));
  if (me.staff) {
    h.element(
         "button",
         {{"id", "announce-pin"},
          {"class", "btn btn-ghost"},
          {"data-action", "msg-pin"},
          {"data-args", idArgs(a.id)}},
         a.pinned ? core_._tkT("x.2000d8f0", "Désépingler") : core_._tkT("x.8e0c2199", "Épingler"))
        .element("button",
                 {{"id", "announce-delete"},
                  {"class", "btn btn-danger"},
                  {"data-action", "msg-delete-announce"},
                  {"data-args", idArgs(a.id)}},
                 core_._tkT("common.delete", "Supprimer"));
  }
  h.close("div");
  h.element("h3", {{"class", "announce-detail-title"}}, announcementTitle(a));
  h.element("p", {{"class", "announce-detail-meta"}},
            (a.authorName.empty() ? std::string("Coach") : a.authorName) + " · " +
                dayMonthTime(a.timestamp, utcOffsetMinutes()));
  multiline(h, "div", "announce-detail-content", a.content);
  renderAttachments(h, a);

  // The answer zone: only for a player with an account, where the answer can be kept.
  if (!me.staff && !me.uid.empty() && (a.action == "ack" || a.action == "yesno")) {
    h.open("div", {{"id", "announce-action"}, {"class", "announce-action"}});
    const auto mine = a.acks.find(me.uid);
    // An existing answer shows its label and a link that clears it through msg-ack-clear; the
    // answer buttons appear only while no answer is recorded for this uid.
    if (mine != a.acks.end()) {
      h.element("span", {{"class", "announce-my-answer"}},
                core_._tkT("x.0a046dc3", "Ta réponse : {label}", {{"label", mine->second.label}}))
          .element("button",
                   {{"class", "btn btn-link"},
                    {"data-action", "msg-ack-clear"},
                    {"data-args", idArgs(a.id)}},
                   core_._tkT("x.4a67e721", "modifier"));
    } else if (a.action == "ack") {
      // The single confirm button sends status "yes" with the translated label in data-args, so
      // the label travels in the language of the moment it was clicked.
      const std::string label = core_._tkT("x.d8c5239c", "Lu et compris");
      h.element("button",
                {{"id", "announce-ack"},
                 {"class", "btn btn-primary"},
                 {"data-action", "msg-ack"},
                 {"data-args", Json{{"id", a.id}, {"status", "yes"}, {"label", label}}.dump()}},
                core_._tkT("x.c8c7a9d3", "J'ai lu et je confirme"));
    } else {
      // The yes/no pair sends status "yes" or "no", each with its own translated short label in
      // data-args.
      h.element("button",
                {{"id", "announce-yes"},
                 {"class", "btn btn-primary"},
                 {"data-action", "msg-ack"},
                 {"data-args",
                  Json{{"id", a.id}, {"status", "yes"}, {"label", core_._tkT("x.eaa02f3f", "Oui")}}
                      .dump()}},
                core_._tkT("x.f4124c0a", "Oui, c'est noté"))
          .element(
              "button",
              {{"id", "announce-no"},
               {"class", "btn btn-ghost"},
               {"data-action", "msg-ack"},
               {"data-args",
                Json{{"id", a.id}, {"status", "no"}, {"label", core_._tkT("x.a7219939", "Non")}}
                    .dump()}},
              core_._tkT("x.fdd2577d", "Non / empêché"));
    }
    h.close("div");
  }

  // Every reply is listed in stored order with its author, its date string as given, and its text
  // with line breaks kept, followed by the comment form.
  h.open("section", {{"id", "announce-comments"}, {"class", "announce-comments"}});
  for (const Comment& c : a.replies) {
    h.open("div", {{"class", "announce-comment"}})
        .element("span", {{"class", "announce-comment-author"}}, c.authorName)
        .element("span", {{"class", "announce-comment-date"}}, c.date);
    multiline(h, "p", "announce-comment-text", c.content);
    h.close("div");
  }
  // The comment input's data-key includes sequence_, so the key changes whenever sequence_ does;
  // its length is capped at kMaxMessageChars.
  h.open("form", {{"id", "announce-comment-form"},
                  {"class", "msg-send-form"},
                  {"data-action", "msg-comment"},
                  {"data-args", idArgs(a.id)}})
      .empty("input", {{"id", "announce-comment-input"},
                       {"name", "content"},
                       {"class", "troka-input"},
                       {"autocomplete", "off"},
                       {"data-key", "comment-" + std::to_string(sequence_)},
                       {"maxlength", std::to_string(kMaxMessageChars)},
                       {"placeholder", core_._tkT("x.bb3dfc32", "Commenter…")}})
      .close("form");
  h.close("section");
  // The read and answer follow-up is drawn only for staff, after the comments.
  if (me.staff) renderFollowUp(h, a);
  h.close("article");
}

// Recipients are computed once and shared by readStats and by the answers list below, so both
// sections count the same people. The header shows read/total followed by percent(), e.g. 7 of 10
// read as "7/10 · " and then that percentage.
void MessagesPage::renderFollowUp(Html& h, const Announcement& a) const {
  const std::vector<Recipient> people = recipientsOf(a);
  const ReadStats stats = readStats(a, people);
  h.open("section", {{"id", "announce-followup"}, {"class", "announce-followup"}});
  h.element("h4", {}, core_._tkT("x.36197693", "Suivi de lecture"))
      .element("span", {{"class", "announce-read-count"}},
               std::to_string(stats.read) + "/" + std::to_string(stats.total) + " · " +
                   std::to_string(stats.percent()) + "%")
      .open("span", {{"class", "msg-bar"}})
      .empty("span", {{"class", stats.total > 0 && stats.read == stats.total ? "msg-bar-fill full"
                                                                             : "msg-bar-fill"},
                      {"style", "width:" + std::to_string(stats.percent()) + "%"}})
      .close("span");
  if (stats.missing.empty()) {
    h.element("p", {{"class", "announce-all-read"}},
              core_._tkT("x.819bd722", "Tout le monde a lu."));
  } else {
    h.element("h5", {}, core_._tkT("x.216fb015", "N'ont pas lu"));
    h.open("p", {{"class", "announce-missing"}});
    // At most 14 missing names are shown as chips, while the remind button counts total minus
    // read, so its number can exceed the chips on screen.
    const std::size_t shown = std::min<std::size_t>(stats.missing.size(), 14);
    for (std::size_t i = 0; i < shown; ++i)
      h.element("span", {{"class", "chip"}}, stats.missing[i]);
    h.close("p");
    const int unread = stats.total - stats.read;
    h.element("button",
              {{"id", "announce-remind"},
               {"class", "btn btn-ghost"},
               {"data-action", "msg-remind"},
               {"data-args", idArgs(a.id)}},
              core_._tkT("x.32b71fcc", "Relancer les {n} non-lecteurs", {{"n", unread}}));
  }
  // Answers are listed only for announcements with an ack or yesno action.
  if (a.action == "ack" || a.action == "yesno") {
    h.element("h5", {}, core_._tkT("x.9b8e2c96", "Réponses"));
    h.open("p", {{"class", "announce-answers"}});
    for (const Recipient& r : people) {
      const Answer* given = nullptr;
      // Every uid of a recipient is checked and a later match overwrites an earlier one, so when
      // several of their uids have answers the last one in r.uids wins.
      for (const std::string& uid : r.uids) {
        const auto it = a.acks.find(uid);
        if (it != a.acks.end()) given = &it->second;
      }
      // No answer gives chip-none with a no-answer label; status "no" gives chip-no; any other
      // status gives chip-yes.
      const std::string cls = !given                  ? "chip chip-none"
                              : given->status == "no" ? "chip chip-no"
                                                      : "chip chip-yes";
      h.element("span", {{"class", cls}},
                r.name + " · " + (given ? given->label : core_._tkT("x.0c3c50a2", "sans réponse")));
    }
    h.close("p");
  }
  h.close("section");
}

// Requires compose_ to be set, since its draft and files are dereferenced without a check. The
// form submits as msg-compose-submit; field changes are sent live as they happen.
void MessagesPage::renderCompose(Html& h) const {
  const Draft& d = compose_->draft;
  h.open("form", {{"id", "announce-compose"},
                  {"class", "announce-compose"},
                  {"data-action", "msg-compose-submit"}});
  h.element("h3", {}, core_._tkT("x.d2e7523b", "Nouvelle annonce"));
  h.open("div", {{"class", "compose-templates"}});
  // Four fixed template chips, each a translation key with its fallback text; the loop bound of 4
  // matches this array's length.
  const char* kTemplateKeys[][2] = {{"x.cbd75c02", "Entraînement annulé"},
                                    {"x.8e141746", "Horaire de RDV"},
                                    {"x.ee944f82", "Covoiturage"},
                                    {"x.2861d3d7", "Info club"}};
  for (int i = 0; i < 4; ++i) {
    // The template index is sent as a string, e.g. "2" for the third chip, and the chip is type
    // button so it never submits the form.
    h.element("button",
              {{"type", "button"},
               {"class", "chip"},
               {"data-action", "msg-compose-template"},
               {"data-args", Json{{"index", std::to_string(i)}}.dump()}},
              core_._tkT(kTemplateKeys[i][0], kTemplateKeys[i][1]));
  }
  h.close("div");
  // The title input shows the draft title and reports changes with the field name in data-args;
  // length is capped at kMaxTitleChars.
  h.empty("input", {{"id", "compose-title"},
                    {"name", "title"},
                    {"class", "troka-input"},
                    {"value", d.title},
                    {"data-action", "msg-compose-field"},
                    {"data-args", R"({"field":"title"})"},
                    {"data-live", ""},
                    {"data-key", "compose-title"},
                    {"maxlength", std::to_string(kMaxTitleChars)},
                    {"placeholder", core_._tkT("x.322c3b70", "Titre de l'annonce")}});
  // The textarea's draft content is its element text rather than a value attribute; length is
  // capped at kMaxAnnouncementChars.
  h.element(
      "textarea",
      {{"id", "compose-content"},
       {"name", "content"},
       {"class", "troka-input"},
       {"rows", "6"},
       {"data-action", "msg-compose-field"},
       {"data-args", R"({"field":"content"})"},
       {"data-live", ""},
       {"data-key", "compose-content"},
       {"maxlength", std::to_string(kMaxAnnouncementChars)},
       {"placeholder",
        core_._tkT("x.295d8df1", "Contenu de l'annonce (les sauts de ligne sont conservés)…")}},
      d.content);

  // The three kind values are "info", "urgent" and "action"; the labels describe them as no reply,
  // read confirmation and yes/no answer, and the hint goes in the title attribute as a tooltip.
  const struct {
    const char* kind;
    std::string label, hint;
  } kKinds[] = {
      {"info", core_._tkT("x.2bc0576b", "Rien à répondre"),
       core_._tkT("x.5f2d7255", "L'annonce est marquée lue à l'ouverture, sans action demandée.")},
      {"urgent", core_._tkT("x.4b0ceb9e", "Confirmation de lecture"),
       core_._tkT("x.a9016c52", "Chaque destinataire devra confirmer « lu et compris ».")},
      {"action", core_._tkT("x.58277e4f", "Réponse oui / non"),
       core_._tkT("x.5cbc12ea", "Chaque destinataire devra répondre oui / non.")}};
  h.open("div", {{"id", "compose-kinds"}, {"class", "compose-choices"}});
  // The chip matching the draft kind gets the active class; every chip is type button so choosing
  // one never submits.
  for (const auto& k : kKinds) {
    h.element("button",
              {{"type", "button"},
               {"class", d.kind == k.kind ? "chip active" : "chip"},
               {"data-kind", k.kind},
               {"data-action", "msg-compose-kind"},
               {"data-args", Json{{"kind", k.kind}}.dump()},
               {"title", k.hint}},
              k.label);
  }
  h.close("div");
  // Three audience choices; only "custom" opens the player checklist below.
  const struct {
    const char* kind;
    std::string label;
  } kAudiences[] = {{"all", core_._tkT("x.1ca8d0f4", "Toute l'équipe")},
                    {"staff", core_._tkT("x.5620cb19", "Staff seulement")},
                    {"custom", core_._tkT("x.a875737c", "Joueurs choisis")}};
  h.open("div", {{"id", "compose-audiences"}, {"class", "compose-choices"}});
  for (const auto& a : kAudiences) {
    h.element("button",
              {{"type", "button"},
               {"class", d.audience == a.kind ? "chip active" : "chip"},
               {"data-audience", a.kind},
               {"data-action", "msg-compose-audience"},
               {"data-args", Json{{"kind", a.kind}}.dump()}},
              a.label);
  }
  h.close("div");
  // Each roster player is listed by number. Players whose number has no entry in accounts_ are
  // disabled and get a tooltip saying they will not receive the announcement. A box is checked
  // when its number, as a string, is in the draft's playerIds.
  if (d.audience == "custom") {
    h.open("div", {{"id", "compose-players"}, {"class", "compose-players"}});
    for (const RosterEntry& p : roster()) {
      const std::string id = std::to_string(p.number);
      const bool linked = accounts_.count(p.number) > 0;
      const bool checked =
          std::find(d.playerIds.begin(), d.playerIds.end(), id) != d.playerIds.end();
      h.open("label", {{"class", linked ? "compose-player" : "compose-player disabled"},
                       {"title", linked ? std::string()
                                        : core_._tkT("x.9fa7e3e7",
                                                     "Compte non lié — ne recevra pas l'annonce")}})
          .empty("input", {{"type", "checkbox"},
                           {"data-action", "msg-compose-player"},
                           {"data-args", Json{{"player", id}}.dump()},
                           Attr::when("checked", checked),
                           Attr::when("disabled", !linked)})
          .text("#" + id + " " + p.name)
          .close("label");
    }
    h.close("div");
    // Check-all and uncheck-all share one action and differ only in the "true" or "false" string
    // in data-args.
    h.open("div", {{"class", "compose-choices"}})
        .element("button",
                 {{"id", "compose-all"},
                  {"type", "button"},
                  {"class", "chip"},
                  {"data-action", "msg-compose-all"},
                  {"data-args", R"({"checked":"true"})"}},
                 core_._tkT("x.471e9082", "Tout cocher"))
        .element("button",
                 {{"id", "compose-none"},
                  {"type", "button"},
                  {"class", "chip"},
                  {"data-action", "msg-compose-all"},
                  {"data-args", R"({"checked":"false"})"}},
                 core_._tkT("x.0757b3a4", "Tout décocher"))
        .close("div");
    // The count line shows how many ids the draft's playerIds holds.
    h.element(
        "p", {{"class", "compose-count"}},
        core_._tkT("x.86c5bf00", "{n} joueur(s)", {{"n", static_cast<int>(d.playerIds.size())}}));
  }
  // Due and publish inputs are datetime-local fields read by name with the form; the pin chip's
  // active class follows the draft's pinned flag.
  h.open("div", {{"class", "compose-dates"}})
      .open("label", {})
      .element("span", {}, core_._tkT("x.f9a77ff6", "Échéance"))
      .empty("input", {{"type", "datetime-local"}, {"name", "dueAt"}, {"class", "troka-input"}})
      .close("label")
      .open("label", {})
      .element("span", {}, core_._tkT("x.c1a9c8a1", "Publication programmée"))
      .empty("input", {{"type", "datetime-local"}, {"name", "publishAt"}, {"class", "troka-input"}})
      .close("label")
      .element("button",
               {{"type", "button"},
                {"class", d.pinned ? "chip active" : "chip"},
                {"data-action", "msg-compose-pin"}},
               core_._tkT("x.8e0c2199", "Épingler"))
      .close("div");
  h.open("div", {{"id", "compose-files"}, {"class", "compose-files"}});
  // Each file row shows its name, then "envoi…" while uploading and its size through sizeText
  // otherwise; the remove button sends the file id as a string.
  for (const ComposeFile& f : compose_->files) {
    h.open("div", {{"class", f.uploading ? "compose-file uploading" : "compose-file"}})
        .element("span", {{"class", "compose-file-name"}}, f.attachment.name)
        .element("span", {{"class", "compose-file-size"}},
                 f.uploading ? core_._tkT("x.fb0c565b", "envoi…")
                             : sizeText(f.attachment.size))
        .element("button",
                 {{"type", "button"},
                  {"class", "btn btn-link"},
                  {"data-action", "msg-compose-file-remove"},
                  {"data-args", Json{{"file", std::to_string(f.id)}}.dump()},
                  {"aria-label", core_._tkT("common.delete", "Supprimer")}},
                 "×")
        .close("div");
  }
  // The attach control appears only while fewer than kMaxAttachments files are listed;
  // data-max-bytes passes kMaxAttachmentBytes to the file input.
  if (compose_->files.size() < kMaxAttachments) {
    h.open("label", {{"class", "btn btn-ghost compose-attach"}})
        .text("📎 " + core_._tkT("x.d0f75a43", "Joindre un fichier"))
        .empty("input", {{"id", "compose-file"},
                         {"type", "file"},
                         {"class", "msg-file-input"},
                         {"data-action", "msg-compose-file"},
                         {"data-max-bytes", std::to_string(kMaxAttachmentBytes)}})
        .close("label");
  }
  h.close("div");
  // The error paragraph, with role alert, appears only when compose_->error is non-empty.
  if (!compose_->error.empty())
    h.element("p", {{"id", "compose-error"}, {"class", "msg-error"}, {"role", "alert"}},
              compose_->error);
  // Cancel is type button and so never submits; Publier is the submit button that triggers the
  // form's msg-compose-submit.
  h.open("div", {{"class", "troka-modal-actions"}})
      .element(
          "button",
          {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "msg-compose-cancel"}},
          core_._tkT("common.cancel", "Annuler"))
      .element("button",
               {{"id", "compose-submit"}, {"type", "submit"}, {"class", "btn btn-primary"}},
               core_._tkT("x.34e6b19e", "Publier"))
      .close("div");
  h.close("form");
}

// --- conversations ---

void MessagesPage::renderConversations(Html& h) const {
  // An open conversation that conversation() can find replaces the list with its thread. The list
  // keeps the stored order of conversations_ and skips any with no replies or that fail the
  // search.
  const bool staff = trokaIsStaff(core_);
  if (const Conversation* open = conversation(openConversation_)) return renderThread(h, *open);
  h.element("h3", {{"class", "dm-title"}},
            staff ? core_._tkT("x.07c59b44", "Conversations")
                  : core_._tkT("x.dfff9f8b", "Mes échanges avec le staff"));
  h.empty("input", {{"id", "dm-search"},
                    {"class", "troka-input"},
                    {"type", "search"},
                    {"value", search_},
                    {"data-action", "msg-search"},
                    {"data-live", ""},
                    {"data-key", "dm-search"},
                    {"placeholder", core_._tkT("common.search", "Rechercher")},
                    {"maxlength", "200"}});
  h.open("div", {{"id", "dm-list"}, {"class", "dm-list"}});
  int shown = 0;
  for (const Conversation& c : conversations_) {
    if (c.replies.empty() || !matchesSearch(c, search_)) continue;
    ++shown;
    const bool unread = unreadFor(c, staff);
    // Staff see "À name" for conversations they started and the author's name otherwise; players
    // always see Staff as the other side.
    std::string who =
        staff ? (c.fromCoach ? core_._tkT("x.636596da", "À {name}", {{"name", c.targetName}})
                             : c.authorName)
              : core_._tkT("x.a4730a22", "Staff");
    // Subject fallback: the subject, then the first 48 characters of the content, then a generic
    // label.
    std::string subject = !c.subject.empty()   ? c.subject
                          : !c.content.empty() ? firstCharacters(c.content, 48)
                                               : core_._tkT("x.2a20c750", "Conversation");
    h.open("button", {{"class", unread ? "dm-row unread" : "dm-row"},
                      {"data-id", c.id},
                      {"data-action", "msg-dm-open"},
                      {"data-args", idArgs(c.id)}})
        .element("span", {{"class", "dm-who"}}, who)
        .element("span", {{"class", "dm-subject"}}, subject)
        .element("span", {{"class", "dm-preview"}}, previewText(c))
        .close("button");
  }
  // The same empty message covers both having no conversations and a search that filters them all
  // out, since only the shown count is tested.
  if (shown == 0) {
    h.element(
        "p", {{"class", "msg-empty"}},
        staff ? core_._tkT(
                    "x.d5078f1d",
                    "Aucune conversation. Utilise « Message » pour écrire à un joueur en privé.")
              : core_._tkT("x.427e3c61",
                           "Aucun échange. Utilise « Écrire au staff » pour poser une question, "
                           "signaler une absence ou une blessure."));
  }
  h.close("div");
}

// Thread view: the title uses the same other-side rule as the list, and the delete button appears
// only when mayDelete allows it for this viewer.
void MessagesPage::renderThread(Html& h, const Conversation& c) const {
  const Viewer me = viewer();
  const int offset = utcOffsetMinutes();
  h.open("section", {{"id", "dm-thread"}, {"class", "dm-thread"}, {"data-id", c.id}});
  h.open("div", {{"class", "dm-thread-bar"}})
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "msg-dm-close"}},
               core_._tkT("x.ca5f444e", "← Retour"))
      .element("strong", {{"class", "dm-thread-title"}},
               me.staff ? (c.fromCoach ? c.targetName : c.authorName)
                        : core_._tkT("x.a4730a22", "Staff"));
  if (mayDelete(c, me)) {
    h.element("button",
              {{"id", "dm-delete"},
               {"class", "btn btn-danger"},
               {"data-action", "msg-dm-delete"},
               {"data-args", idArgs(c.id)}},
              core_._tkT("common.delete", "Supprimer"));
  }
  h.close("div");
  h.open("div", {{"id", "dm-messages"}, {"class", "dm-messages"}});
  // day starts empty, so the first message always gets a separator; a new one follows whenever the
  // dayMonth text changes. The separator shows today's label when the text equals today's, and
  // yesterday's label when it equals that of now minus 86,400,000, one day in milliseconds.
  std::string day;
  const std::int64_t today = now();
  for (const ChatMessage& m : c.replies) {
    const std::string thisDay = dayMonth(m.at, offset);
    if (thisDay != day) {
      std::string label = thisDay;
      if (thisDay == dayMonth(today, offset)) {
        label = core_._tkT("x.baca97f6", "Aujourd'hui");
      } else if (thisDay == dayMonth(today - 86'400'000, offset)) {
        label = core_._tkT("x.e6faf8c2", "Hier");
      }
      h.element("div", {{"class", "dm-day"}}, label);
      day = thisDay;
    }
    // Requiring a non-empty uid keeps a viewer without one from matching messages whose authorUid
    // is also empty. A message counts as pending when its id is in pending_.
    const bool mine = !me.uid.empty() && m.authorUid == me.uid;
    const bool pending = pending_.count(m.id) > 0;
    std::string cls = mine ? "dm-msg mine" : "dm-msg";
    if (pending) cls += " pending";
    h.open("div", {{"class", cls}, {"data-id", m.id}});
    if (!mine) h.element("span", {{"class", "dm-author"}}, m.authorName);
    // Media is shown only for an address openableAddress accepts. Videos get controls and preload
    // only their metadata; anything else is drawn as an image.
    if (openableAddress(m.mediaUrl)) {
      if (m.mediaType == "video") {
        h.empty("video", {{"class", "dm-media"}, {"src", m.mediaUrl}, {"controls", ""},
                          {"preload", "metadata"}});
      } else {
        // A picture opens full size in a window of its own.
        h.open("a", {{"href", m.mediaUrl}, {"target", "_blank"}, {"rel", "noopener noreferrer"}})
            .empty("img", {{"class", "dm-media"}, {"src", m.mediaUrl}, {"alt", ""},
                           {"loading", "lazy"}})
            .close("a");
      }
    }
    // The message being edited shows an inline form prefilled with its text instead of the text
    // itself; otherwise non-empty text is shown with line breaks kept.
    if (editingMessage_ == m.id) {
      h.open("form", {{"class", "dm-edit-form"}, {"data-action", "msg-dm-message-save"},
                      {"data-args", idArgs(m.id)}})
          .empty("input", {{"id", "dm-edit-input"},
                           {"name", "content"},
                           {"class", "troka-input"},
                           {"value", m.content},
                           {"data-key", "dm-edit-" + m.id},
                           {"maxlength", std::to_string(kMaxMessageChars)}})
          .element("button", {{"type", "submit"}, {"class", "btn btn-primary"}},
                   core_._tkT("common.save", "Enregistrer"))
          .element("button", {{"type", "button"}, {"class", "btn btn-ghost"},
                              {"data-action", "msg-dm-message-cancel"}},
                   core_._tkT("common.cancel", "Annuler"))
          .close("form");
    } else if (!m.content.empty()) {
      multiline(h, "p", "dm-text", m.content);
    }
    // Pending messages show a waiting label instead of their time, and the edited suffix is added
    // only once the message is no longer pending.
    std::string time =
        pending ? core_._tkT("x.e1476ce9", "En attente du réseau…") : hourMinute(m.at, offset);
    if (m.edited && !pending) time += " · " + core_._tkT("x.f761f59e", "modifié");
    h.element("span", {{"class", "dm-time"}}, time);
    // Actions appear only for messages that are not pending, that mayChange allows, and that are
    // not being edited. Edit is offered only for messages without media; delete is offered for all
    // of these.
    if (!pending && mayChange(m, me) && editingMessage_ != m.id) {
      h.open("span", {{"class", "dm-msg-actions"}});
      if (m.mediaUrl.empty())
        h.element("button", {{"class", "btn btn-link"}, {"data-action", "msg-dm-message-edit"},
                             {"data-args", idArgs(m.id)}},
                  core_._tkT("common.edit", "Modifier"));
      h.element("button", {{"class", "btn btn-link"}, {"data-action", "msg-dm-message-delete"},
                           {"data-args", idArgs(m.id)}},
                core_._tkT("common.delete", "Supprimer"));
      h.close("span");
    }
    h.close("div");
  }
  h.close("div");
  // The send input's data-key includes sequence_, like the comment input. The media input accepts
  // only images and videos and passes kMaxAttachmentBytes, and the GIF button opens the picker,
  // which is drawn inside this thread section whenever gifPicker_ is set.
  h.open("form", {{"id", "dm-form"}, {"class", "msg-send-form"}, {"data-action", "msg-dm-send"}})
      .empty("input", {{"id", "dm-input"},
                       {"name", "content"},
                       {"class", "troka-input"},
                       {"autocomplete", "off"},
                       {"data-key", "dm-" + std::to_string(sequence_)},
                       {"maxlength", std::to_string(kMaxMessageChars)},
                       {"placeholder", core_._tkT("x.79e61272", "Écrire un message…")}})
      .open("label", {{"class", "btn btn-ghost dm-attach"},
                      {"title", core_._tkT("x.1639e248", "Photo ou vidéo")}})
      .text("📷")
      .empty("input", {{"id", "dm-media"},
                       {"type", "file"},
                       {"class", "msg-file-input"},
                       {"accept", "image/*,video/*"},
                       {"data-action", "msg-dm-media"},
                       {"data-max-bytes", std::to_string(kMaxAttachmentBytes)}})
      .close("label")
      .element("button", {{"id", "dm-gif"}, {"type", "button"}, {"class", "btn btn-ghost"},
                          {"data-action", "msg-gif-open"}},
               "GIF")
      .element("button", {{"id", "dm-send"}, {"type", "submit"}, {"class", "btn btn-primary"}},
               core_._tkT("x.e9ce243b", "Envoyer"))
      .close("form");
  if (gifPicker_) renderGifPicker(h);
  h.close("section");
}

// Requires picker_ to hold a value, since it is dereferenced for both the search box and the
// filter.
void MessagesPage::renderPicker(Html& h) const {
  h.open("div", {{"id", "dm-picker"},
                 {"class", "troka-modal open"},
                 {"role", "dialog"},
                 {"aria-modal", "true"}});
  h.open("div", {{"class", "troka-modal-card"}});
  h.element("h3", {}, core_._tkT("x.e360cd02", "Message à un joueur"));
  h.empty("input", {{"id", "dm-picker-search"},
                    {"class", "troka-input"},
                    {"type", "search"},
                    {"value", *picker_},
                    {"data-action", "msg-dm-picker-search"},
                    {"data-live", ""},
                    {"data-key", "dm-picker-search"},
                    {"maxlength", "100"}});
  h.open("div", {{"class", "dm-picker-list"}});
  int shown = 0;
  // Matching is a case-insensitive ASCII substring test on the trimmed search; a blank search
  // lists everyone. "  Lu" becomes "lu" and matches both "Lucas" and "Paul".
  const std::string needle = asciiLower(trim(*picker_));
  for (const RosterEntry& p : roster()) {
    if (!needle.empty() && asciiLower(p.name).find(needle) == std::string::npos) continue;
    ++shown;
    // Players whose number has no entry in accounts_ stay listed but disabled, with a hint that
    // their account is not linked.
    const bool linked = accounts_.count(p.number) > 0;
    h.open("button", {{"class", "dm-picker-player"},
                      {"data-player", std::to_string(p.number)},
                      {"data-action", "msg-dm-pick"},
                      {"data-args", Json{{"player", std::to_string(p.number)}}.dump()},
                      Attr::when("disabled", !linked)})
        .text("#" + std::to_string(p.number) + " " + p.name);
    if (!linked)
      h.element("span", {{"class", "dm-picker-hint"}}, core_._tkT("x.b5221428", "compte non lié"));
    h.close("button");
  }
  if (shown == 0)
    h.element("p", {{"class", "msg-empty"}}, core_._tkT("x.6a85d4b1", "Aucun joueur."));
  h.close("div");
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "msg-dm-picker-close"}},
            core_._tkT("common.cancel", "Annuler"));
  h.close("div").close("div");
}

// Draws nothing when there are no attachments; otherwise one list item per file, with its size
// from sizeText.
void MessagesPage::renderAttachments(Html& h, const Announcement& a) const {
  if (a.attachments.empty()) return;
  h.open("ul", {{"class", "announce-files"}});
  for (const Attachment& f : a.attachments) {
    h.open("li", {{"class", "announce-file"}});
    // Only web addresses are opened; anything else stays a name.
    if (openableAddress(f.url)) {
      h.element("a", {{"href", f.url}, {"target", "_blank"}, {"rel", "noopener noreferrer"}},
                "📎 " + f.name);
    } else {
      h.element("span", {}, "📎 " + f.name);
    }
    h.element("span", {{"class", "announce-file-size"}}, sizeText(f.size))
        .close("li");
  }
  h.close("ul");
}

// Requires gifPicker_ to be set. The state string picks a single message: loading, load error,
// missing key, or no results when the state is none of those and the list is empty.
void MessagesPage::renderGifPicker(Html& h) const {
  const GifPicker& p = *gifPicker_;
  h.open("div", {{"id", "gif-picker"}, {"class", "troka-modal open"}, {"role", "dialog"},
                 {"aria-modal", "true"}});
  h.open("div", {{"class", "troka-modal-card gif-picker-card"}});
  h.empty("input", {{"id", "gif-search"},
                    {"class", "troka-input"},
                    {"type", "search"},
                    {"value", p.query},
                    {"placeholder", core_._tkT("common.search", "Rechercher")},
                    {"data-action", "msg-gif-search"},
                    {"data-live", ""},
                    {"data-key", "gif-search"},
                    {"maxlength", "100"}});
  if (p.state == "loading") {
    h.element("p", {{"class", "msg-empty"}}, core_._tkT("common.loading", "Chargement…"));
  } else if (p.state == "error") {
    h.element("p", {{"class", "msg-error"}},
              core_._tkT("x.4a9b1240", "Erreur de chargement des GIFs."));
  } else if (p.state == "missing-key") {
    h.element("p", {{"class", "msg-error"}}, core_._tkT("x.b4857fd3", "Clé API Giphy manquante."));
  } else if (p.gifs.empty()) {
    h.element("p", {{"class", "msg-empty"}}, core_._tkT("x.8ab85d06", "Aucun GIF trouvé."));
  }
  // The grid is drawn in every state with whatever gifs holds, even while loading or after an
  // error; each choice sends its index as a string.
  h.open("div", {{"class", "gif-grid"}});
  for (std::size_t i = 0; i < p.gifs.size(); ++i) {
    h.open("button", {{"class", "gif-choice"}, {"data-action", "msg-gif-pick"},
                      {"data-args", Json{{"index", std::to_string(i)}}.dump()}})
        .empty("img", {{"src", p.gifs[i].preview}, {"alt", "GIF"}, {"loading", "lazy"}})
        .close("button");
  }
  h.close("div");
  h.element("button", {{"class", "btn btn-ghost"}, {"data-action", "msg-gif-close"}},
            core_._tkT("common.close", "Fermer"));
  h.close("div").close("div");
}

// Renders nothing unless listening_.key is non-empty and navigation allows entering kViewId. The
// head button navigates to the view through nav-go and carries the unread badge.
void MessagesPage::renderHomeWidget(Html& h) const {
  if (listening_.key.empty() || !core_.nav().mayEnter(kViewId)) return;
  const int offset = utcOffsetMinutes();
  h.open("section", {{"id", "msg-home-widget"}, {"class", "home-widget msg-home-widget"}});
  h.open("button", {{"class", "home-widget-head"}, {"data-action", "nav-go"},
                    {"data-args", Json{{"target", kViewId}}.dump()}})
      .element("span", {{"class", "home-widget-title"}}, core_._tkT("x.981019a8", "Annonces"));
  badge(h, unreadAnnouncements());
  h.close("button");
  const std::vector<Announcement> list = visibleAnnouncements();
  if (list.empty())
    h.element("p", {{"class", "home-widget-empty"}}, core_._tkT("x.e2c15ea7", "Aucune annonce"));
  // At most the first two announcements, in the order visibleAnnouncements returns them, are
  // shown, each with author (default "Coach"), day and month, and title.
  for (std::size_t i = 0; i < list.size() && i < 2; ++i) {
    const Announcement& a = list[i];
    h.open("button", {{"class", "msg-home-row"}, {"data-action", "msg-home-open"},
                      {"data-args", idArgs(a.id)}})
        .open("span", {{"class", "msg-home-meta"}})
        .text((a.authorName.empty() ? std::string("Coach") : a.authorName) + " · " +
              dayMonth(a.timestamp, offset))
        .close("span")
        .element("strong", {{"class", "msg-home-title"}}, announcementTitle(a))
        .close("button");
  }
  h.close("section");
}

}  // namespace troka
