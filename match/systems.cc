/*
 * Tracks named game systems for both sides of a match. The opponent's vocabulary is rebuilt from
 * stored JSON as a trimmed, deduplicated list. declareSystem toggles each side's current system,
 * addOppSystem adds the next free default name, and renameOppSystem carries a rename through the
 * vocabulary, the current state and every play-by-play record. stampContext runs after records are
 * added: it writes the current defences and systems onto them and clears a side's system once that
 * side's possession ends.
 */
#include "match/systems.h"

#include <algorithm>

#include "base/strings.h"

namespace troka::match {

std::vector<std::string> oppSystemsFromJson(const Json& stored) {
  std::vector<std::string> names;
  if (!stored.is_array()) return names;
  for (const Json& name : stored) {
    if (!name.is_string()) continue;
    // Names are trimmed and capped at kSystemNameMax. Empty names and repeats are dropped, and the
    // first occurrence keeps its place.
    std::string clean = trim(name.get<std::string>()).substr(0, kSystemNameMax);
    if (!clean.empty() && std::find(names.begin(), names.end(), clean) == names.end())
      names.push_back(std::move(clean));
  }
  return names;
}

ConsoleReply declareSystem(MatchState& state, std::string_view side, std::string_view name) {
  ConsoleReply reply;
  if (side != "us" && side != "opp") return reply;
  std::optional<std::string>& declared = side == "us" ? state.ourSystem : state.oppSystem;
  const std::string clean = trim(name).substr(0, kSystemNameMax);
  // Declaring the current name again, or an empty name, clears the side's system, so the same call
  // works as a toggle.
  if (clean.empty() || (declared && *declared == clean)) declared.reset();
  else declared = clean;
  reply.changed = true;
  return reply;
}

std::optional<std::string> addOppSystem(MatchState& state, std::vector<std::string>& vocabulary) {
  // Tries "Système A" through "Système L", twelve names, and takes the first one not yet listed.
  // When all are taken, nothing changes and no value is returned.
  for (char letter = 'A'; letter <= 'L'; ++letter) {
    std::string name = "Système " + std::string(1, letter);
    if (std::find(vocabulary.begin(), vocabulary.end(), name) != vocabulary.end()) continue;
    vocabulary.push_back(name);
    state.oppSystem = name;
    return name;
  }
  return std::nullopt;
}

bool renameOppSystem(MatchState& state, std::vector<std::string>& vocabulary, std::string_view from,
                     std::string_view to) {
  const std::string name = trim(to).substr(0, kSystemNameMax);
  if (name.empty() || name == from) return false;
  auto old = std::find(vocabulary.begin(), vocabulary.end(), from);
  if (old != vocabulary.end()) *old = name;
  else if (std::find(vocabulary.begin(), vocabulary.end(), name) == vocabulary.end())
    vocabulary.push_back(name);
  // The same name twice in the list reads as one.
  vocabulary = oppSystemsFromJson(Json(vocabulary));
  if (state.oppSystem && *state.oppSystem == from) state.oppSystem = name;
  for (ActionRecord& record : state.currentMatchPbP)
    if (record.actionData && record.actionData->oppSystem == from) record.actionData->oppSystem = name;
  return true;
}

namespace {

bool endsPossession(std::string_view type) {
  return type == "2PM" || type == "2PA" || type == "3PM" || type == "3PA" || type == "TOV";
}

}  // namespace

void stampContext(MatchState& state, const ConsoleReply& reply) {
  // recordsAdded is clamped to the range 0 to the record count. A count of 2 visits index 1, then
  // index 0.
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(reply.recordsAdded, 0)), state.currentMatchPbP.size());
  // Oldest first: a possession that ends clears the system for the records after it.
  for (std::size_t i = count; i-- > 0;) {
    ActionRecord& record = state.currentMatchPbP[i];
    if (!record.actionData) continue;
    ActionData& d = *record.actionData;
    d.ourDef = state.ourDefense;
    d.oppDef = state.oppDefense;
    const bool opponent = d.type.rfind("OPP_", 0) == 0;
    if (opponent) {
      if (state.oppSystem) d.oppSystem = state.oppSystem;
      // Opponent types carry the "OPP_" prefix; the rest is compared with the possession-ending
      // types, plus SCORE and MISS.
      const std::string_view rest = std::string_view(d.type).substr(4);
      if (endsPossession(rest) || rest == "SCORE" || rest == "MISS") state.oppSystem.reset();
    } else {
      if (state.ourSystem) d.system = state.ourSystem;
      // Outside film mode, our records without a phase get "placee".
      if (!state.filmMode() && !d.phase) d.phase = "placee";
      if (endsPossession(d.type)) state.ourSystem.reset();
    }
  }
  // Free throws about to be taken end the shooting side's possession too.
  if (reply.next == Next::kFreeThrow && state.flow.freeThrows && state.flow.freeThrows->current == 0)
    (state.flow.freeThrows->side == "us" ? state.ourSystem : state.oppSystem).reset();
}

}  // namespace troka::match
