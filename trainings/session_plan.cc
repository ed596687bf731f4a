/*
 * Loads, edits, times and stores training session plans. loadPlan reads the stored `plan` record
 * into a Plan, taking stored blocks first, then rebuilding blocks from the older per-theme
 * `exercises`, then making one default block per theme. The editing helpers change the Plan in
 * place and ignore unknown themes and out-of-range indexes, timeline lays the blocks back to back
 * from an optional start time, and planJson writes the plan back in both the block and the
 * per-theme form. Block ids always come from the caller.
 */
#include "trainings/session_plan.h"

#include <algorithm>
#include <functional>

#include "base/strings.h"
#include "trainings/day_text.h"

namespace troka::trainings {
namespace {

// Missing or non-string fields read as empty text.
std::string text(const Json& j, const char* field) {
  const auto it = j.find(field);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Numbers are truncated (20.9 gives 20). A string counts only when it is one to five plain digits,
// so "20" gives 20 while "-4", "12.5" or "" fall back.
int wholeMinutes(const Json& value, int fallback) {
  if (value.is_number()) return static_cast<int>(value.get<double>());
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (!s.empty() && s.size() < 6 && s.find_first_not_of("0123456789") == std::string::npos)
      return std::stoi(s);
  }
  return fallback;
}

// Used so that a theme is never selected twice.
bool selected(const Plan& plan, const std::string& theme) {
  return std::find(plan.themes.begin(), plan.themes.end(), theme) != plan.themes.end();
}

}  // namespace

const std::vector<Theme>& trainingThemes() {
  // Built once on first use. The order is the order themes are offered in, and its first entry is
  // the default theme of addBlock.
  static const std::vector<Theme> themes = {
      {"technique", "training.theme.technique", "Technique", "#60a5fa", "🎯"},
      {"physique", "training.theme.physique", "Physique / Cardio", "#f87171", "💪"},
      {"endurance", "training.theme.endurance", "Endurance", "#fb923c", "🏃"},
      {"collectif", "training.theme.collectif", "Jeu collectif", "#34d399", "🤝"},
      {"defense", "training.theme.defense", "Défense", "#a78bfa", "🛡️"},
      {"attaque", "training.theme.attaque", "Attaque", "#fbbf24", "⚡"},
      {"situations", "training.theme.situations", "Situations de match", "#f472b6", "🏀"},
      {"tirslibres", "training.theme.tirslibres", "Tirs libres", "#22d3ee", "🎯"},
      {"trois", "training.theme.trois", "3 points", "#818cf8", "👌"},
      {"rebonds", "training.theme.rebonds", "Rebonds", "#4ade80", "🙌"},
      {"mental", "training.theme.mental", "Préparation mentale", "#e879f9", "🧠"},
      {"recup", "training.theme.recup", "Récup / Souplesse", "#2dd4bf", "🧘"},
  };
  return themes;
}

// Unknown ids give nullptr, which loadPlan and toggleTheme use to drop themes that are not in the
// catalogue.
const Theme* findTheme(std::string_view id) {
  for (const Theme& t : trainingThemes())
    if (id == t.id) return &t;
  return nullptr;
}

Plan loadPlan(const Json& training, int duration, const std::function<std::string()>& newId) {
  Plan plan;
  // The duration comes from the caller, not from the stored plan.
  plan.duration = duration;
  const auto it = training.find("plan");
  if (it == training.end() || !it->is_object()) return plan;
  const Json& stored = *it;
  plan.notes = text(stored, "notes");
  // Stored themes are kept in their order, with unknown ids and repeats dropped.
  for (const Json& theme : stored.value("themes", Json::array()))
    if (theme.is_string() && findTheme(theme.get<std::string>()) && !selected(plan, theme))
      plan.themes.push_back(theme.get<std::string>());
  const Json blocks = stored.value("blocks", Json::array());
  if (blocks.is_array() && !blocks.empty()) {
    for (const Json& b : blocks) {
      if (!b.is_object()) continue;
      // A block with an unknown theme is still kept; its theme just isn't added to the selection.
      // Durations fall back to 15 and are raised to at least 5.
      Block block{text(b, "id"), text(b, "themeId"), text(b, "name"),
                  std::max(kShortestBlock, wholeMinutes(b.value("duration", Json()), kBlockMinutes))};
      if (block.id.empty()) block.id = newId();
      // A block's theme joins the selection, so the selected themes always cover the blocks that
      // have known themes.
      if (findTheme(block.themeId) && !selected(plan, block.themeId)) plan.themes.push_back(block.themeId);
      plan.blocks.push_back(std::move(block));
    }
    // Stored blocks take precedence, and `exercises` is not read when blocks exist.
    return plan;
  }
  const Json exercises = stored.value("exercises", Json::object());
  // Only selected themes are rebuilt, in selection order, so exercises filed under an unselected
  // theme are lost.
  for (const std::string& theme : plan.themes) {
    const Json list = exercises.is_object() ? exercises.value(theme, Json::array()) : Json::array();
    if (!list.is_array()) continue;
    for (const Json& e : list) {
      if (!e.is_object()) continue;
      const std::string name = text(e, "name");
      const Json d = e.value("duration", Json());
      // An entry is skipped only when it has neither a name nor a duration; a named entry without
      // a duration gets 15 minutes.
      if (name.empty() && d.is_null()) continue;
      plan.blocks.push_back({newId(), theme, name, std::max(kShortestBlock, wholeMinutes(d, kBlockMinutes))});
    }
  }
  // With no exercise left, each selected theme gets one empty 15-minute block; with no themes, the
  // plan has no blocks.
  if (plan.blocks.empty())
    for (const std::string& theme : plan.themes) plan.blocks.push_back({newId(), theme, "", kBlockMinutes});
  return plan;
}

Json planJson(const Plan& plan) {
  Json exercises = Json::object();
  Json blocks = Json::array();
  for (const Block& b : plan.blocks) {
    // Writes the same blocks grouped by theme, matching the older `exercises` form that loadPlan
    // can rebuild from.
    exercises[b.themeId].push_back({{"name", b.name}, {"duration", b.duration}});
    blocks.push_back({{"id", b.id}, {"themeId", b.themeId}, {"name", b.name}, {"duration", b.duration}});
  }
  return {{"themes", plan.themes},
          {"exercises", std::move(exercises)},
          {"blocks", std::move(blocks)},
          {"duration", plan.duration > 0 ? plan.duration : 90},
          {"notes", std::string(trim(plan.notes))}};
}

bool firstBlocks(const Json& trainingBefore, const Plan& after) {
  const Json plan = trainingBefore.value("plan", Json());
  // Only a non-empty stored `blocks` array counts. A plan that held only themes or exercises
  // therefore still announces the first save that brings blocks.
  const bool had = plan.is_object() && plan.value("blocks", Json()).is_array() && !plan["blocks"].empty();
  return !had && !after.blocks.empty();
}

Timeline timeline(const Plan& plan, std::optional<int> startMinutes) {
  Timeline t;
  t.planned = plan.duration;
  for (const Block& b : plan.blocks) {
    // `used` is the running total, so each block starts where the previous one ended.
    const int from = t.used, to = t.used + b.duration;
    if (startMinutes) {
      // clockText wraps, so a plan running past midnight shows times after "00:00".
      t.slots.push_back({days::clockText(*startMinutes + from), days::clockText(*startMinutes + to)});
    } else {
      t.slots.push_back({"+" + std::to_string(from) + "min", "+" + std::to_string(to) + "min"});
    }
    t.used = to;
  }
  return t;
}

void toggleTheme(Plan& plan, const std::string& themeId) {
  if (!findTheme(themeId)) return;
  auto it = std::find(plan.themes.begin(), plan.themes.end(), themeId);
  // Removing a theme leaves the blocks of that theme in place.
  if (it != plan.themes.end()) plan.themes.erase(it);
  else plan.themes.push_back(themeId);
}

void addBlock(Plan& plan, std::string id) {
  // With no theme selected, the first catalogue theme ("technique") is used.
  const std::string theme = plan.themes.empty() ? trainingThemes().front().id : plan.themes.front();
  plan.blocks.push_back({std::move(id), theme, "", kBlockMinutes});
}

void insertBlockAfter(Plan& plan, std::size_t index, std::string id) {
  if (index >= plan.blocks.size()) return;
  Block block{std::move(id), plan.blocks[index].themeId, "", kBlockMinutes};
  // index + 1 may equal the size, which appends after the last block.
  plan.blocks.insert(plan.blocks.begin() + static_cast<long>(index) + 1, std::move(block));
}

void removeBlock(Plan& plan, std::size_t index) {
  if (index < plan.blocks.size()) plan.blocks.erase(plan.blocks.begin() + static_cast<long>(index));
}

// After the erase the vector is one shorter, and `to` is still at most its size, so the insert is
// valid. a b c d moved from 0 to 2 erases a (b c d) and inserts at 2, giving b c a d.
void moveBlock(Plan& plan, std::size_t from, std::size_t to) {
  if (from >= plan.blocks.size() || to >= plan.blocks.size() || from == to) return;
  Block moved = std::move(plan.blocks[from]);
  plan.blocks.erase(plan.blocks.begin() + static_cast<long>(from));
  plan.blocks.insert(plan.blocks.begin() + static_cast<long>(to), std::move(moved));
}

std::optional<std::size_t> blockIndex(const Plan& plan, std::string_view id) {
  for (std::size_t i = 0; i < plan.blocks.size(); ++i)
    if (plan.blocks[i].id == id) return i;
  return std::nullopt;
}

int blockDuration(std::string_view typed) {
  const std::string t = trim(typed);
  // The four-digit limit keeps stoi from overflowing; a sign or a decimal point makes the text
  // unreadable.
  if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos)
    return kShortestBlock;
  return std::max(kShortestBlock, std::stoi(t));
}

}  // namespace troka::trainings
