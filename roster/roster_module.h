#pragma once
// The roster's wiring on one core: the identity and position hooks of the team listeners, the
// add / edit / delete actions of the staff, the saving of the roster and of every record a
// changed jersey number reaches, and the roster view ("players-view").

#include <optional>
#include <string>

#include "base/json.h"
#include "roster/player_photo.h"
#include "roster/positions.h"
#include "roster/roster_records.h"
#include "roster/identity/identity.h"

namespace troka {

class Core;
class Html;
class LicenceLinkAction;
class Roster;
struct PageEvent;
struct ViewEntry;

class RosterModule {
 public:
  RosterModule(Core& core, Roster& roster, const LicenceLinkAction& licenceLink);

  // addPlayer(): from the add form's fields. Shows the refusal or, when the save was not fully
  // successful, its message.
  void addPlayer(const roster::AddForm& form);
  // openEditPlayerModal / saveEditedPlayer: the edit dialog of the player numbered `id`.
  void openEditPlayerModal(int id);
  void saveEditedPlayer(const roster::EditForm& form);
  void deleteBasePlayer(int id);

  // The translated label of a stored position.
  std::string positionLabel(const std::string& value) const;

  identity::PlayerIdentity& identity() { return identity_; }

  void render(Html& h) const;

 private:
  bool staffOrRefuse();
  void rewriteReferences(int from, int to);
  void mirrorToMembers(const Json& player, int oldNumber);
  // Edits the player numbered `id` with `form` and, when given, his new photo address.
  void applyEdit(int id, const roster::EditForm& form, std::optional<std::string> uploadedPhoto);
  // Shows the refusal of an edit; answers whether the edit can go ahead.
  bool editAccepted(const roster::EditResult& result);
  // Saves the roster and shows the save message; `saved` gets the outcome.
  void persist(std::string okText, bool quietWhenOk,
               std::function<void(bool confirmed)> saved = nullptr);
  void renderEditDialog(Html& h, const Json& player) const;

  Core& core_;
  Roster& roster_;
  const LicenceLinkAction& licenceLink_;
  identity::PlayerIdentity identity_;
  PlayerPhoto photo_;
  std::optional<int> editing_;
  bool adding_ = false;
  std::string addError_;
  std::string editError_;
};

}  // namespace troka
