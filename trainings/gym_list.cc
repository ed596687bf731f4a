/*
 * Keeps a copy of the team's stored gym list, updated by a team-document listener, and serves it
 * merged with the gyms named in the sessions. Adding a name merges it into the stored list only,
 * updates the local copy and writes the list back. renderField turns the merged list into a text
 * field with a datalist of suggestions.
 */
#include "trainings/gym_list.h"

#include "base/html.h"
#include "core/core.h"
#include "core/sync/team_sync.h"
#include "trainings/gyms.h"

namespace troka {

GymList::GymList(Core& core) : core_(core) {
  core_.sync().addTeamDocument({.name = "gyms", .onSnapshot = [this](const DocSnapshot& snap) -> std::optional<bool> {
                                  // A missing document, or one whose items is not an array, leaves
                                  // an empty list.
                                  const Json items = snap.exists ? snap.data.value("items", Json::array()) : Json::array();
                                  items_ = items.is_array() ? items : Json::array();
                                  return snap.exists;
                                }});
}

// Merged on every call, so gyms typed into sessions appear without ever being written to the
// document.
std::vector<std::string> GymList::list() const { return trainings::mergeGyms(items_, core_.trainingsData); }

void GymList::add(const std::string& name) {
  // Starts from the stored items alone, so the write-back does not copy the sessions' gyms into
  // the document.
  std::vector<std::string> gyms = trainings::mergeGyms(items_, Json::array());
  if (!trainings::addGym(gyms, name)) return;
  // The local copy is updated before the write, so list() shows the new name at once.
  items_ = gyms;
  core_.sync().teamRef("gyms").set({{"items", gyms}}, nullptr, true);
}

void GymList::renderField(Html& h, const std::string& field, const std::string& value) const {
  // The datalist id comes from the field name, so two gym fields on one page keep separate lists.
  const std::string listId = "gyms-" + field;
  h.empty("input", {{"type", "text"}, {"name", field}, {"maxlength", "80"}, {"value", value}, {"list", listId},
                    {"placeholder", core_._tkT("x.00a348d3", "Nom du gymnase")}});
  h.open("datalist", {{"id", listId}});
  for (const std::string& gym : list()) h.empty("option", {{"value", gym}});
  h.close("datalist");
}

}  // namespace troka
