#pragma once
// The running game clock passed from one page core to the next on the same device. A reloaded
// page gets a new core while the old one lives on for a while without a page; only one of them
// may run the clock and save the match. The core running the clock keeps a note beside the match
// (who runs it, its seconds at a wall time); a core that loads the match takes a running clock
// over from a recent note, and the old core stops as soon as the note names another core. Pure.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace troka::match {

// The note of core `owner`: its clock runs (or not) with `seconds` left at wall time `atMs`.
Json clockNote(const std::string& owner, bool running, int seconds, std::int64_t atMs);

// The clock another core left running, as it stands at `nowMs`: its seconds left (never below 0).
// nullopt without a note, for our own note, a stopped clock, or a note older than the time a
// core outlives its page (that core is gone and its clock stopped with it).
std::optional<int> clockToTakeOver(const Json& note, const std::string& me, std::int64_t nowMs);

// Whether core `me` may go on running the clock: no other core's note stands beside the match.
bool clockStillOurs(const Json& note, const std::string& me);

}  // namespace troka::match
