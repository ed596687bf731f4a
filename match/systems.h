#pragma once
// Offensive systems declared live for the possession under way (ours from the proposed list,
// theirs from a vocabulary kept per opponent), and the context every new action record is stamped
// with: the defence schemes and the declared system. Pure: the caller stores the vocabulary.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

inline constexpr std::size_t kSystemNameMax = 60;
// A stored vocabulary: its non-empty names; anything unreadable reads as an empty list.
std::vector<std::string> oppSystemsFromJson(const Json& stored);

// Declares that side's system ("us" | "opp"); the declared one again, or "", clears it.
ConsoleReply declareSystem(MatchState& state, std::string_view side, std::string_view name);
// `addOppSystem`: "Système A", "Système B"… the first letter up to "L" not yet in the vocabulary,
// added and declared. Nothing once the twelve are used.
std::optional<std::string> addOppSystem(MatchState& state, std::vector<std::string>& vocabulary);
// `renameOppSystem`: a non-empty name other than the old one replaces it in the vocabulary (or is
// added), in the declaration and in every record of the match. Answers whether anything changed.
bool renameOppSystem(MatchState& state, std::vector<std::string>& vocabulary, std::string_view from,
                     std::string_view to);

// Stamps the `reply.recordsAdded` newest records with the defence schemes and the declared
// system (and, live, the half-court phase of ours), then clears a side's declared system when its
// possession ended (a shot, a turnover) or its free throws begin.
void stampContext(MatchState& state, const ConsoleReply& reply);

}  // namespace troka::match
