#pragma once
// The match options view ("modal-match-options"), opened from the setup and from the console.
// Opening reloads the team's options into a form; taps and typed fields change only the form;
// "Enregistrer" saves the options for the team and the device and, when a match is running,
// gives that match the new copy at once so the console follows. Closing any other way (Annuler,
// a tap outside) forgets the form. Staff only.

#include <optional>
#include <string>

#include "match/match_options.h"
#include "match/options_form.h"

namespace troka {

class Core;
class Html;
class LiveMatch;
struct PageEvent;

class OptionsPage {
 public:
  OptionsPage(Core& core, LiveMatch& live);

  // Draws the view's region: the open view, or an empty placeholder.
  void render(Html& h) const;
  bool isOpen() const { return form_.has_value(); }

 private:
  void open();
  void close();
  void save();
  void choose(const std::string& field, const std::string& value);
  void type(const std::string& field, const std::string& value);
  void addSystem();
  void addLabel(const std::string& key);
  // The options are edited for a match in the film room (typology tab instead of the console).
  bool filmMode() const;
  void redraw();

  void renderBody(Html& h) const;
  void renderMatchTab(Html& h) const;
  void renderConsoleTab(Html& h) const;
  void renderTypologyTab(Html& h) const;
  void renderSystemChips(Html& h, bool filmRow) const;
  void segments(Html& h, const std::string& label, const std::string& field,
                const std::string& current,
                std::initializer_list<std::pair<std::string, std::string>> choices) const;
  void textField(Html& h, const std::string& id, const std::string& label, const std::string& field,
                 const std::string& value, const char* type, int min, int max, int maxLength) const;

  Core& core_;
  LiveMatch& live_;
  match::MatchOpts loaded_;
  std::optional<match::OptionsForm> form_;
  std::string tab_ = "match";
};

}  // namespace troka
