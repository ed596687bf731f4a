/*
 * Reads a stored stat record into Counters by name, and adds chosen counters of one record into
 * another. A table pairing each JSON key with its member drives the reading.
 */
#include "stats/counters.h"

#include <string_view>

namespace troka::stats {
namespace {

struct NamedCounter {
  std::string_view name;
  Counter counter;
};

// Lists every Counters member once; a member missing from this list would never be read from a
// record.
constexpr NamedCounter kStoredCounters[] = {
    {"pts", &Counters::pts},
    {"pm2", &Counters::pm2},
    {"pa2", &Counters::pa2},
    {"pm3", &Counters::pm3},
    {"pa3", &Counters::pa3},
    {"ftm", &Counters::ftm},
    {"fta", &Counters::fta},
    {"ast", &Counters::ast},
    {"oreb", &Counters::oreb},
    {"dreb", &Counters::dreb},
    {"tov", &Counters::tov},
    {"stl", &Counters::stl},
    {"blk", &Counters::blk},
    {"pf", &Counters::pf},
    {"fd", &Counters::fd},
    {"pm", &Counters::pm},
    {"timePlayed", &Counters::timePlayed},
    {"min", &Counters::min},
    {"fga", &Counters::fga},
};

}  // namespace

double readNumber(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

std::optional<Counters> readCounters(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  Counters c;
  for (const NamedCounter& n : kStoredCounters) {
    const auto it = record.find(n.name);
    // Only the keys present overwrite the zero defaults, and a present value that is not a number
    // still reads as 0.
    if (it != record.end()) c.*n.counter = readNumber(*it);
  }
  return c;
}

// Pointer-to-member list: {&Counters::pts, &Counters::ast} adds just those two and leaves every
// other counter of `into` as it was.
void addCounters(Counters& into, const Counters& add, std::initializer_list<Counter> counters) {
  for (Counter c : counters) into.*c += add.*c;
}

}  // namespace troka::stats
