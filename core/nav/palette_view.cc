/*
 * Renders the open palette as an overlay: a backdrop that closes it, and a dialog with a live
 * search input bound to cmdk-query, a listbox of grouped results and a key hint footer. Results
 * are numbered by one running position across all groups; the highlighted button is the one whose
 * position equals selected_, and each button carries that position as its "index" argument for
 * cmdk-run and cmdk-hover. Nothing is written while the palette is closed.
 */
#include "base/html.h"
#include "core/core.h"
#include "core/nav/nav_icons.h"
#include "core/nav/palette.h"

namespace troka {
namespace {

// The keys the page forwards while the palette is open.
constexpr const char* kKeymap =
    R"({"ArrowDown":["cmdk-move",{"delta":1}],"ArrowUp":["cmdk-move",{"delta":-1}],)"
    R"("Enter":["cmdk-run",{}],"Escape":["cmdk-close",{}]})";

const char* typeIcon(nav::PaletteType type) {
  switch (type) {
    case nav::PaletteType::kPlayer: return "profile";
    case nav::PaletteType::kMatch: return "match";
    case nav::PaletteType::kPlay: return "board";
    case nav::PaletteType::kTraining: return "whistle";
    case nav::PaletteType::kAnnounce: return "chat";
  }
  // Reached only for a value outside the enumerators, since every enumerator above returns.
  return "empty";
}

}  // namespace

void CommandPalette::render(Html& h) const {
  // A closed palette writes no markup at all, so its keymap and overlay vanish with it.
  if (!open_) return;
  // The keymap sits on the overlay, so the arrows, Enter and Escape are forwarded only while this
  // markup is on the page.
  h.open("div", {{"id", "cmdk-overlay"}, {"class", "cmdk-overlay"}, {"data-keymap", kKeymap}});
  h.element("div", {{"class", "cmdk-backdrop"}, {"data-action", "cmdk-close"}}, "");
  h.open("div", {{"id", "cmdk"}, {"class", "cmdk"}, {"role", "dialog"}, {"aria-modal", "true"},
                 {"aria-label", core_._tkT("common.search", "Rechercher")}});
  h.open("div", {{"class", "cmdk-search"}})
      .rawHtml(nav::navIcon("search"))
      .empty("input", {{"id", "cmdk-input"}, {"class", "cmdk-input"}, {"type", "text"},
                       {"autocomplete", "off"}, {"spellcheck", "false"}, {"data-key", "cmdk"},
                       {"data-action", "cmdk-query"}, Attr::when("data-live", true),
                       {"value", query_},
                       {"placeholder",
                        core_._tkT("x.de9a7f3f", "Chercher un joueur, un match, une séance…")}})
      .element("kbd", {{"class", "cmdk-esc"}}, "Esc")
      .close("div");
  h.open("div", {{"id", "cmdk-results"}, {"class", "cmdk-results"}, {"role", "listbox"}});
  // With a blank query every type with entries shows up to 3, so groups are empty then only when
  // no source gave any entry; a non-blank query falls back to the message that quotes it.
  if (groups_.empty()) {
    const std::string message =
        query_.find_first_not_of(' ') == std::string::npos
            ? core_._tkT("x.ca9dc977", "Rien à chercher pour l’instant.")
            : core_._tkT("x.9059e631", "Aucun résultat pour «{query} »", {{"query", query_}});
    h.element("p", {{"class", "cmdk-empty"}}, message);
  }
  // Counts across groups, not within one: with groups of 3, the first match has position 3.
  int position = 0;
  for (const nav::PaletteGroup& group : groups_) {
    h.open("div", {{"class", "cmdk-group"}, {"role", "group"}})
        .element("div", {{"class", "cmdk-group-label"}}, groupLabel(group.type));
    for (std::size_t index : group.entries) {
      const nav::PaletteEntry& entry = entries_[index];
      const bool on = position == selected_;
      // Dumped as data-args such as {"index":3}, which both clicking and hovering send back.
      const std::string args = Json{{"index", position}}.dump();
      h.open("button", {{"class", on ? "cmdk-item selected" : "cmdk-item"}, {"role", "option"},
                        {"aria-selected", on ? "true" : "false"}, {"data-action", "cmdk-run"},
                        {"data-hover-action", "cmdk-hover"}, {"data-args", args}})
          .open("span", {{"class", "cmdk-item-icon"}})
          .rawHtml(nav::navIcon(typeIcon(entry.type)))
          .close("span")
          .open("span", {{"class", "cmdk-item-text"}})
          .element("span", {{"class", "cmdk-item-label"}}, entry.label)
          .element("span", {{"class", "cmdk-item-sub"}}, entry.sublabel)
          .close("span")
          .close("button");
      ++position;
    }
    h.close("div");
  }
  h.close("div");
  h.open("div", {{"class", "cmdk-foot"}})
      .element("span", {}, core_._tkT("x.fb873bdd", "↑↓ pour choisir · Entrée pour ouvrir · Échap pour fermer"))
      .close("div");
  // Closes the dialog and then the overlay.
  h.close("div").close("div");
}

}  // namespace troka
