/*
 * Builds and reads the JSON note that says which page core runs the game clock. clockNote writes
 * the owner, the running flag, the seconds left and the wall time. clockToTakeOver lets another
 * core resume a recent running clock where it now stands. clockStillOurs tells the running core to
 * stop once another owner appears.
 */
#include "match/clock_handover.h"

#include <algorithm>

namespace troka::match {
namespace {

// A page core without its page is kept for a minute; a note older than this has no core behind.
constexpr std::int64_t kNoteLifeMs = 90'000;

std::string ownerOf(const Json& note) {
  // Anything but an object with a string owner reads as no owner.
  if (!note.is_object()) return {};
  const auto it = note.find("owner");
  return it != note.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Json clockNote(const std::string& owner, bool running, int seconds, std::int64_t atMs) {
  return {{"owner", owner}, {"running", running}, {"seconds", seconds}, {"at", atMs}};
}

std::optional<int> clockToTakeOver(const Json& note, const std::string& me, std::int64_t nowMs) {
  const std::string owner = ownerOf(note);
  if (owner.empty() || owner == me) return std::nullopt;
  const auto running = note.find("running"), seconds = note.find("seconds"), at = note.find("at");
  if (running == note.end() || !running->is_boolean() || !running->get<bool>()) return std::nullopt;
  if (seconds == note.end() || !seconds->is_number_integer() || at == note.end() ||
      !at->is_number_integer())
    return std::nullopt;
  const std::int64_t elapsed = nowMs - at->get<std::int64_t>();
  if (elapsed < 0 || elapsed > kNoteLifeMs) return std::nullopt;
  // Only whole seconds elapsed count: 595 left and 3900 ms later gives 592.
  return static_cast<int>(std::max<std::int64_t>(0, seconds->get<std::int64_t>() - elapsed / 1000));
}

bool clockStillOurs(const Json& note, const std::string& me) {
  const std::string owner = ownerOf(note);
  return owner.empty() || owner == me;
}

}  // namespace troka::match
