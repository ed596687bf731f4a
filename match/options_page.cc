/*
 * Wires the options view's actions to a form held between open and save or close. open loads the
 * stored options and builds the form, each action edits it and redraws the view's region, and save
 * turns it into options, stores them and hands them to a running match. An empty form_ means the
 * view is closed, so every handler but open returns early. Whether the running match is in film
 * mode decides which tab is refused and which parts of the form are saved.
 */
#include "match/options_page.h"

#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/guards.h"
#include "core/page_protocol.h"
#include "match/live_match.h"

namespace troka {
namespace {

// The region the view draws into, on the setup and on the console.
constexpr const char* kRegion = "match-options-layer";

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (value == a) return true;
  return false;
}

}  // namespace

OptionsPage::OptionsPage(Core& core, LiveMatch& live) : core_(core), live_(live) {
  // Only open and save go through onStaffAction. The edit handlers only change form_, which is
  // saved only by save.
  onStaffAction(core_, "match-options-open", [this](const PageEvent&) { open(); });
  core_.onAction("match-options-close", [this](const PageEvent&) { close(); });
  core_.onAction("match-options-tab", [this](const PageEvent& e) {
    const std::string tab = e.arg("tab");
    // Ignored when the view is closed or the tab name is unknown.
    if (!form_ || !oneOf(tab, {"match", "console", "typology"})) return;
    // The console's layout is a live matter, the context questions a film room one.
    if (tab == (filmMode() ? "console" : "typology")) return;
    tab_ = tab;
    redraw();
  });
  core_.onAction("match-options-choose", [this](const PageEvent& e) {
    if (!form_) return;
    choose(e.arg("field"), e.arg("value"));
    redraw();
  });
  core_.onAction("match-options-field", [this](const PageEvent& e) {
    if (!form_) return;
    // Typed text is cut to its first 200 bytes before it reaches the form.
    type(e.arg("field"), e.arg("value").substr(0, 200));
    redraw();
  });
  core_.onAction("match-options-system", [this](const PageEvent& e) {
    if (form_ && match::toggleSystemChip(*form_, e.arg("name"))) redraw();
  });
  core_.onAction("match-options-system-add", [this](const PageEvent&) { addSystem(); });
  core_.onAction("match-options-label", [this](const PageEvent& e) {
    if (form_ && match::toggleLabelChip(*form_, e.arg("key"), e.arg("label"))) redraw();
  });
  core_.onAction("match-options-label-add", [this](const PageEvent& e) { addLabel(e.arg("key")); });
  onStaffAction(core_, "match-options-save", [this](const PageEvent&) { save(); });
}

bool OptionsPage::filmMode() const {
  const match::MatchState* running = live_.state();
  // With no running match the options are treated as live.
  return running && running->filmMode();
}

void OptionsPage::redraw() { core_.invalidate(kRegion); }

void OptionsPage::open() {
  // loaded_ is kept as the base that save writes over, so fields the form does not show come from
  // what was loaded at open.
  loaded_ = live_.loadOptions();
  // The playbook's offensive plays join the chips once plays can be drawn; until then the chips
  // are the systems named by hand.
  form_ = match::optionsFormFrom(loaded_, {});
  tab_ = "match";
  redraw();
}

void OptionsPage::close() {
  if (!form_) return;
  form_.reset();
  redraw();
}

void OptionsPage::choose(const std::string& field, const std::string& value) {
  match::OptionsForm& f = *form_;
  match::ConsoleOpts& c = f.console;
  // Each field accepts only its listed values; any other value leaves the form unchanged. A
  // profile goes through chooseProfile so that its layout follows.
  if (field == "quarters" && oneOf(value, {"2", "4"}))
    f.quarters = value == "2" ? 2 : 4;
  else if (field == "foulLimit" && oneOf(value, {"5", "6"}))
    f.foulLimit = value == "6" ? 6 : 5;
  else if (field == "bonusReset" && oneOf(value, {"quarter", "half"}))
    f.bonusReset = value;
  else if (field == "oppEntry" && oneOf(value, {"individual", "team"}))
    c.oppEntry = value;
  else if (field == "profile" && oneOf(value, {"individuel", "collectif", "scout"}))
    match::chooseProfile(f, value);
  else if (field == "usEntry" && oneOf(value, {"individual", "team"}))
    c.usEntry = value;
  else if (field == "rightPanel" && oneOf(value, {"shotchart", "oppButtons"}))
    c.rightPanel = value;
  else if (field == "systems" && oneOf(value, {"off", "on"}))
    c.systems = value;
  else if (oneOf(value, {"yes", "no"})) {
    const bool on = value == "yes";
    if (field == "pause.action")
      f.chronoPause.action = on;
    else if (field == "pause.sub")
      f.chronoPause.sub = on;
    else if (field == "pause.timeout")
      f.chronoPause.timeout = on;
    else if (field == "pause.foul")
      f.chronoPause.foul = on;
    else if (field == "typo.enabled")
      f.typologyEnabled = on;
    else if (field == "typo.opponent")
      f.typologyOpponent = on;
    else if (field == "typo.shot")
      f.typologyActions.shot = on;
    else if (field == "typo.reb")
      f.typologyActions.reb = on;
    else if (field == "typo.stl")
      f.typologyActions.stl = on;
    else if (field == "typo.blk")
      f.typologyActions.blk = on;
    else if (field == "typo.tov")
      f.typologyActions.tov = on;
    else if (field == "typo.system")
      f.typologyActions.system = on;
  }
}

void OptionsPage::type(const std::string& field, const std::string& value) {
  match::OptionsForm& f = *form_;
  // Text is stored as typed; clamping and default names are applied only by optionsFromForm at
  // save.
  if (field == "minutes")
    f.minutes = value;
  else if (field == "otMinutes")
    f.otMinutes = value;
  else if (field == "defMan")
    f.defMan = value;
  else if (field == "defZone")
    f.defZone = value;
  else if (field == "defPress")
    f.defPress = value;
}

void OptionsPage::addSystem() {
  // The callback checks form_ again because the view can be closed while the prompt is open.
  if (!form_ || !trokaIsStaff(core_)) return;
  core_.dialogs().customPrompt(core_._tkT("pb.systemName", "Nom du système"), "", "",
                               [this](const std::string& name) {
                                 if (form_ && match::addSystemChip(*form_, name.substr(0, 60)))
                                   redraw();
                               });
}

void OptionsPage::addLabel(const std::string& key) {
  // The key must name an existing row; otherwise no prompt is shown.
  if (!form_ || !trokaIsStaff(core_) || !form_->labelChips.count(key)) return;
  core_.dialogs().customPrompt(
      core_._tkT("opt.addLabel", "Ajouter une option"), "", "",
      [this, key](const std::string& label) {
        size_t index = 0;
        if (!form_ || !match::addLabelChip(*form_, key, label.substr(0, 60), &index)) return;
        redraw();
        // The chip may be far down a long row: bring it where the coach looks.
        core_.command("hook", {{"name", "scrollIntoView"},
                               {"selector", "#opt-label-" + key + "-" + std::to_string(index)}});
      });
}

void OptionsPage::save() {
  if (!form_) return;
  // filmMode() decides whether the console layout or the typology comes from the form.
  const match::MatchOpts saved = match::optionsFromForm(loaded_, *form_, filmMode());
  live_.saveOptions(saved);
  // The running match plays with its own copy: it takes the new one now, so the console's layout
  // and the next period follow without a restart.
  if (match::MatchState* running = live_.state()) {
    running->opts = saved;
    // Persists the running match so that it keeps the new options.
    live_.save();
  }
  // Clearing the form closes the view.
  form_.reset();
  // Nothing marked: the whole page redraws, console layout and defence names included.
  core_.showToast(core_._tkT("alert.matchOptsSaved", "Options du match enregistrées"), "success",
                  2200);
}

}  // namespace troka
