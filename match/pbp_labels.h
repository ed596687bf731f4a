#pragma once
// The labels of play-by-play records, in the page's language: one per action type, built from the
// record's data (points, free-throw sequence, foul type and context, assist, side). Records of a
// type without a label show their stored French text. Pure: texts come through `Translate`.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

// key, French text, parameters → the text shown.
using Translate =
    std::function<std::string(const std::string& key, const std::string& french, const Json& params)>;

// The label of the record's type, or none (no data, or a type without a label).
std::optional<std::string> pbpLabel(const ActionRecord& record, const Translate& t);
// The label, else the stored `action` text (plain text: the view escapes it).
std::string pbpDisplay(const ActionRecord& record, const Translate& t);

// Stored actor texts are markup-escaped; views escape what they write, so they read them decoded.
std::string storedText(std::string_view escaped);

// Records shown in the opponent's colour: types beginning "OPP_", and their timeouts.
bool opponentRecord(const ActionRecord& record);

}  // namespace troka::match
