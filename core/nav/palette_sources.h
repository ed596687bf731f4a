#pragma once
// Palette entries built from the team's stored lists: the roster, the planned matches, the match
// history and the training sessions. Pure: the caller reads the lists (arrays, or the documents
// holding them) and passes a translator for the few words shown.

#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/nav/palette_model.h"

namespace troka::nav {

// key, French fallback, parameters → text in the active language.
using Translate = std::function<std::string(const char* key, const char* fallback, const Json& params)>;

// "#7 Jean Dupont" · position, height, age → the player's dashboard.
void addPlayerEntries(std::vector<PaletteEntry>& out, const Json& roster, const Translate& t);
// "vs OPPONENT" · date, time, place, type → the calendar.
void addPlannedMatchEntries(std::vector<PaletteEntry>& out, const Json& calendar, const Translate& t);
// "vs OPPONENT · 78-65" · date, type, "Joué" → the match's box score.
void addPlayedMatchEntries(std::vector<PaletteEntry>& out, const Json& history, const Translate& t);
// Title, else "Séance du {date}" · date, themes, plan state → the session and its plan.
void addTrainingEntries(std::vector<PaletteEntry>& out, const Json& trainings, const Translate& t);

}  // namespace troka::nav
