#pragma once
// The live match: its setup, options and console join a core through installMatch.

namespace troka {

class Core;

void installMatch(Core& core);

}  // namespace troka
