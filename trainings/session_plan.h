#pragma once
// A session plan: the themes worked on and a timeline of themed blocks that run back to back from
// the session's start. Stored in the training record's `plan` as {themes, blocks, exercises (the
// same blocks grouped by theme), duration, notes}. Pure: block ids come from the caller.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace troka::trainings {

struct Theme {
  const char* id;
  const char* labelKey;
  const char* label;
  const char* colour;
  const char* icon;
};
// The twelve themes, in the order they are offered.
const std::vector<Theme>& trainingThemes();
const Theme* findTheme(std::string_view id);

struct Block {
  std::string id, themeId, name;
  int duration = 15;  // minutes, at least 5
};

struct Plan {
  std::vector<std::string> themes;
  std::vector<Block> blocks;
  int duration = 90;  // planned minutes
  std::string notes;
};

inline constexpr int kBlockMinutes = 15;
inline constexpr int kShortestBlock = 5;

// The plan of a training as the editor opens it: the stored blocks (their themes selected too),
// else blocks rebuilt from `exercises` of the selected themes, else one empty block per theme.
// `newId` gives fresh block ids; `duration` is the session's computed duration.
Plan loadPlan(const Json& training, int duration, const std::function<std::string()>& newId);
// The stored form (duration and notes as given; notes trimmed).
Json planJson(const Plan& plan);
// Whether a save adds blocks to a session that had none: the moment a plan is announced.
bool firstBlocks(const Json& trainingBefore, const Plan& after);

struct Timeline {
  struct Slot {
    std::string from, to;  // "HH:MM" from the start, or "+<n>min" without a start
  };
  std::vector<Slot> slots;
  int used = 0, planned = 0;
  int overrun() const { return used > planned ? used - planned : 0; }
};
Timeline timeline(const Plan& plan, std::optional<int> startMinutes);

// Editing. Indexes out of range change nothing.
void toggleTheme(Plan& plan, const std::string& themeId);
void addBlock(Plan& plan, std::string id);                       // a 15-minute block of the first theme
void insertBlockAfter(Plan& plan, std::size_t index, std::string id);  // same theme as the block
void removeBlock(Plan& plan, std::size_t index);
// Takes the block at `from` out and puts it at `to`: the blocks between shift by one toward the
// place it left (a block dropped on another takes that one's place).
void moveBlock(Plan& plan, std::size_t from, std::size_t to);
// The place of the block with that id; nullopt when none has it.
std::optional<std::size_t> blockIndex(const Plan& plan, std::string_view id);
// A typed duration: whole minutes, at least 5; unreadable gives 5.
int blockDuration(std::string_view typed);

}  // namespace troka::trainings
