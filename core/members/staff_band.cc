/*
 * Shows the active team's staff as a band of chips and lets an administrator, or the owner of a
 * chip, edit that member's profile in a modal. The constructor registers the page actions, and
 * showOn ties load to a view's preparation. load fills docs_ from the club's users collection, and
 * render rebuilds the chips from docs_ through teamStaff on every call. Editing goes openEditor,
 * then onField for each input, then save, all working on editing_, which holds the uid and a
 * working StaffProfile. error_ and saving_ drive the modal's alert and its save button, and a
 * successful save clears editing_ and forces a reload.
 */
#include "core/members/staff_band.h"

#include "base/base64.h"
#include "base/html.h"
#include "base/log.h"
#include "base/picture_type.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/members/member_list.h"
#include "core/nav/access.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"

namespace troka {

StaffBand::StaffBand(Core& core) : core_(core) {
  core_.provide(*this);
  // The uid argument is cut to 128 characters before the lookup. openEditor checks mayEdit again,
  // so an action sent for someone else's uid opens nothing.
  core_.onAction("staff-edit", [this](const PageEvent& e) { openEditor(e.arg("uid").substr(0, 128)); });
  core_.onAction("staff-field", [this](const PageEvent& e) { onField(e); });
  // Cancelling only drops the working copy: nothing was written, because onField changes editing_
  // and nothing else.
  core_.onAction("staff-close", [this](const PageEvent&) { editing_.reset(); });
  core_.onAction("staff-save", [this](const PageEvent&) { save(); });
}

void StaffBand::showOn(const std::string& viewId) {
  // Once loaded_ is set, load(false) returns at once, so showing the view again does not query
  // again; only a successful save forces a reload.
  core_.nav().onPrepare(viewId, [this](const ViewEntry&) { load(false); });
}

void StaffBand::load(bool force) {
  Cloud* cloud = core_.cloud();
  // The query is skipped when there is no cloud, a query is already running, the data is loaded
  // and force is off, there is no club id, or nobody is signed in. loading_ stops two showings
  // from starting two queries.
  if (!cloud || loading_ || (loaded_ && !force) || core_.CLUB_CONFIG.clubId.empty() || !cloud->currentUser()) return;
  loading_ = true;
  // Reads at most 500 documents of clubs/<clubId>/users with the default source; members beyond
  // that limit never reach the band.
  cloud->getQuery({"clubs/" + core_.CLUB_CONFIG.clubId + "/users", {}, {}, 500}, Source::kDefault,
                  [this](Result<QuerySnapshot> snap) {
                    loading_ = false;
                    // On failure loaded_ stays false and docs_ keeps its earlier contents, so the
                    // next showing tries again.
                    if (!snap) {
                      log::warn("staff", "encadrement non chargé : " + snap.error().message);
                      return;
                    }
                    loaded_ = true;
                    docs_.clear();
                    // docs_ keeps each document id with its raw data. The staff filter runs later
                    // in teamStaff, against whichever team is active when render runs.
                    for (const DocSnapshot& d : snap->docs) docs_.emplace_back(d.id(), d.data);
                  });
}

bool StaffBand::mayEdit(const std::string& uid) const {
  // Administrators may edit any chip; anyone else only the chip whose uid is their own. With no
  // cloud or no signed-in user, only the administrator branch can pass.
  if (nav::isAdminRole(core_.currentUserRole)) return true;
  const auto user = core_.cloud() ? core_.cloud()->currentUser() : std::nullopt;
  return user && user->uid == uid;
}

void StaffBand::render(Html& h) const {
  // Because the chips are rebuilt from docs_ here, a change of active team shows at once without a
  // reload. With no staff, neither the band nor the editor is drawn.
  const std::vector<members::StaffChip> staff = members::teamStaff(docs_, trokaGetActiveTeamId(core_.CLUB_CONFIG));
  if (staff.empty()) return;
  h.open("div", {{"class", "staff-band"}, {"id", "staff-band"}, {"role", "list"}});
  for (const members::StaffChip& c : staff) {
    const std::string label = core_._tkT(c.labelKey, c.labelFrench);
    // Builds text such as "Ana Roy — <label>", then adds the phone and the bio, each on its own
    // line, when they are present.
    std::string hover = c.firstName + (c.lastName.empty() ? "" : " " + c.lastName) + " — " + label;
    if (!c.phone.empty()) hover += "\n" + c.phone;
    if (!c.bio.empty()) hover += "\n" + c.bio;
    h.open("div", {{"class", "staff-chip"}, {"role", "listitem"}, {"data-uid", c.uid}, {"title", hover}});
    if (!c.photo.empty()) h.empty("img", {{"class", "staff-photo"}, {"src", c.photo}, {"alt", ""}});
    h.element("span", {{"class", "staff-role"}}, label).element("strong", {{"class", "staff-name"}}, c.firstName);
    // The pencil only appears on chips that mayEdit accepts; openEditor and save run the same
    // check again.
    if (mayEdit(c.uid))
      h.element("button", {{"class", "staff-edit"}, {"data-action", "staff-edit"}, {"data-args", Json{{"uid", c.uid}}.dump()},
                           {"aria-label", core_._tkT("m.editInfo", "Modifier les infos")}},
                "✎");
    h.close("div");
  }
  h.close("div");
  // The editor modal is drawn after the band, in the same call, and only while editing_ holds a
  // profile.
  if (!editing_) return;
  const members::StaffProfile& p = editing_->second;
  // Draws one labelled input with id "staff-<name>". Each change sends staff-field with {"field":
  // name}, which is what onField switches on; max becomes the input's maxlength.
  const auto field = [&](const char* name, const std::string& label, const std::string& value, const char* type, int max) {
    h.open("label", {{"class", "match-field"}})
        .element("span", {}, label)
        .empty("input", {{"class", "troka-input"}, {"id", std::string("staff-") + name}, {"type", type}, {"value", value},
                         {"maxlength", std::to_string(max)}, {"data-action", "staff-field"},
                         {"data-args", Json{{"field", name}}.dump()}})
        .close("label");
  };
  h.open("div", {{"class", "troka-modal open"}, {"role", "dialog"}, {"id", "staff-editor"}})
      .open("div", {{"class", "troka-modal-card"}})
      .element("h3", {}, core_._tkT("m.coachProfile", "Profil coach"));
  field("firstName", core_._tkT("m.firstName", "Prénom"), p.firstName, "text", 60);
  field("lastName", core_._tkT("m.lastName", "Nom"), p.lastName, "text", 60);
  h.open("label", {{"class", "match-field"}})
      .element("span", {}, core_._tkT("m.coachFunction", "Fonction"))
      .open("select", {{"class", "troka-input"}, {"id", "staff-coachRole"}, {"data-action", "staff-field"},
                       {"data-args", Json{{"field", "coachRole"}}.dump()}});
  // The options are coachFunctions() plus "other". openEditor turns an empty coachRole into
  // "head", so a profile opened from a chip with no function shows "head" as selected.
  for (const members::FunctionLabel& f : members::coachFunctions())
    h.element("option", {{"value", f.value}, Attr::when("selected", p.coachRole == f.value)}, core_._tkT(f.key, f.french));
  h.element("option", {{"value", "other"}, Attr::when("selected", p.coachRole == "other")}, core_._tkT("role.staff", "Encadrement"))
      .close("select")
      .close("label");
  field("email", core_._tkT("m.email", "Email"), p.email, "email", 120);
  field("phone", core_._tkT("m.phone", "Téléphone"), p.phone, "tel", 30);
  field("bio", core_._tkT("m.bio", "Bio"), p.bio, "text", 500);
  // The picker offers JPEG, PNG and WebP, but onField judges the file by its bytes, not by this
  // filter.
  h.open("label", {{"class", "match-field"}})
      .element("span", {}, core_._tkT("acc.photo", "Photo"))
      .empty("input", {{"class", "troka-input"}, {"id", "staff-photo"}, {"type", "file"}, {"accept", "image/jpeg,image/png,image/webp"},
                       {"data-action", "staff-field"}, {"data-args", Json{{"field", "photo"}}.dump()}, {"data-shrink", "400x500"}})
      .close("label");
  // error_ is set by a rejected photo or a failed save, and cleared when the editor opens or a
  // valid photo is chosen.
  if (!error_.empty()) h.element("p", {{"class", "members-error"}, {"role", "alert"}}, error_);
  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "staff-close"}}, core_._tkT("common.cancel", "Annuler"))
      .element("button", {{"class", "btn btn-primary"}, {"id", "staff-save"}, {"data-action", "staff-save"}, Attr::when("disabled", saving_)},
               saving_ ? core_._tkT("m.saving", "Enregistrement…") : core_._tkT("acc.save", "Enregistrer"))
      .close("div")
      .close("div")
      .close("div");
}

void StaffBand::openEditor(const std::string& uid) {
  if (!mayEdit(uid)) return;
  // Looks the uid up among the active team's staff. A uid that is not on the band leaves editing_
  // and error_ as they were.
  for (const members::StaffChip& c : members::teamStaff(docs_, trokaGetActiveTeamId(core_.CLUB_CONFIG)))
    if (c.uid == uid) {
      // The working copy starts from the chip's values; an empty coachRole becomes "head", the
      // same fallback staffProfileFields uses.
      editing_ = {uid, {c.firstName, c.lastName, c.coachRole.empty() ? "head" : c.coachRole, c.email, c.phone, c.bio, c.photo}};
      error_.clear();
    }
}

void StaffBand::onField(const PageEvent& e) {
  if (!editing_) return;
  members::StaffProfile& p = editing_->second;
  // Every value is cut to 500 characters here. The tighter limits come from the inputs' maxlength
  // and from staffProfileFields on save.
  const std::string field = e.arg("field"), value = e.arg("value").substr(0, 500);
  if (field == "firstName") p.firstName = value;
  else if (field == "lastName") p.lastName = value;
  else if (field == "coachRole") p.coachRole = value;
  else if (field == "email") p.email = value;
  else if (field == "phone") p.phone = value;
  else if (field == "bio") p.bio = value;
  else if (field == "photo") {
    const std::optional<PageFile> file = e.file();
    // The type is found by sniffing the bytes. A missing file, or one flagged tooLarge, gives an
    // empty type and so is rejected.
    const std::string type = file && !file->tooLarge ? sniffPictureType(file->bytes) : "";
    // Rejects an unknown type or a file over 524288 bytes. The earlier photo stays, and the
    // message appears in the modal.
    if (type.empty() || file->bytes.size() > 512 * 1024) {
      error_ = core_._tkT("acc.photoType", "Format de photo non pris en charge : JPEG, PNG ou WebP.");
      return;
    }
    // Base64 of at most 524288 bytes is 699052 characters. With the "data:<type>;base64," prefix
    // this stays under the 716800-byte cap that staffProfileFields checks.
    p.photo = "data:" + type + ";base64," + base64Encode(file->bytes);
    error_.clear();
  }
}

void StaffBand::save() {
  Cloud* cloud = core_.cloud();
  // mayEdit is checked again against the uid being edited, because the role or the signed-in user
  // may have changed since the editor opened.
  if (!editing_ || saving_ || !cloud || !mayEdit(editing_->first)) return;
  // staffProfileFields bounds and checks the values; updatedAt is added here as a server
  // timestamp.
  Json fields = members::staffProfileFields(editing_->second);
  fields["updatedAt"] = serverTimestamp();
  saving_ = true;
  const std::string uid = editing_->first;
  cloud->commit({Write::set("clubs/" + core_.CLUB_CONFIG.clubId + "/users/" + uid, fields, true)}, [this](Status s) {
    saving_ = false;
    // On failure the editor stays open with the message in error_, so the user can try again.
    if (!s) {
      error_ = core_._tkT("m.errorPrefix", "Erreur :") + " " + s.error().message;
      return;
    }
    editing_.reset();
    core_.showToast(core_._tkT("m.coachProfileUpdated", "Profil coach mis à jour"), "success");
    // Clearing loaded_ and forcing load refreshes docs_, so the band shows the saved values. The
    // reload is still skipped if a query is already running.
    loaded_ = false;
    load(true);
  });
}

}  // namespace troka
