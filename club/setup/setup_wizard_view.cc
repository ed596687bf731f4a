/*
 * Builds the set-up page's HTML from the wizard's state and never changes that state. render picks
 * the sections for the current stage: a status line while access is checked or refused, the
 * success card once configured, and otherwise the progress dots, the team, roster and integrations
 * cards, and the launch box. Each control carries a data-action and a JSON data-args that the
 * action handlers in setup_wizard.cc read back. Indices are sent as digit strings, as indexArg
 * expects. Element ids match the keys of problems_, so renderFieldError can place each launch
 * error under its field.
 */
#include <string>

#include "base/html.h"
#include "club/setup/setup_wizard.h"
#include "core/core.h"

namespace troka {
namespace {

// These ids are in link-index order, the same order linkField and onLinkField use.
constexpr const char* kLinkIds[] = {"setup-link-calendar", "setup-link-standings",
                                    "setup-link-rounds"};

// The accent and its tints, from a colour the rules already checked ("#rrggbb").
std::string accentStyle(const std::string& color) {
  // Appends a two-digit alpha to the #rrggbb colour, giving #rrggbbaa tints. For "#1e40af", the
  // tint is "#1e40af1f". The glow (14) is fainter than the tint (1f), and the border (59) is the
  // strongest.
  return "--setup-accent:" + color + ";--setup-accent-tint:" + color + "1f;--setup-accent-border:" +
         color + "59;--setup-glow:" + color + "14";
}

std::string argsJson(const char* name, std::size_t index) {
  // The index is sent as a string, because indexArg reads digits from text. For example, ("row",
  // 2) dumps {"row":"2"}.
  return Json({{name, std::to_string(index)}}).dump();
}

}  // namespace

void SetupWizard::render(Html& h) const {
  // The accent is applied only once start() has set a checked colour. During checking or refusal,
  // the page has no accent style.
  const bool working = stage_ == Stage::kEditing || stage_ == Stage::kLaunching;
  h.open("main", {{"id", "setup-page"},
                  {"class", "setup-page"},
                  {"style", working || stage_ == Stage::kConfigured
                                ? std::optional<std::string_view>(accentStyle(form_.primaryColor))
                                : std::optional<std::string_view>()}});
  h.open("header", {{"class", "setup-header"}})
      .element("h1", {{"class", "setup-title"}}, "TROKA")
      .element("p", {{"id", "setup-club-name"}, {"class", "setup-club"}}, core_.CLUB_CONFIG.name)
      .close("header");
  if (stage_ == Stage::kChecking || stage_ == Stage::kRefused) {
    renderChecking(h);
  } else if (stage_ == Stage::kConfigured) {
    renderSuccess(h);
  } else {
    renderProgress(h);
    renderTeam(h);
    renderRoster(h);
    renderIntegrations(h);
    renderLaunch(h);
  }
  h.close("main");
}

void SetupWizard::renderChecking(Html& h) const {
  const bool refused = stage_ == Stage::kRefused;
  h.element("p", {{"id", "setup-access"}, {"class", refused ? "setup-access refused" : "setup-access"}},
            refused ? core_._tkT("x.d6d50167", "Accès réservé aux administrateurs du club.")
                    : core_._tkT("x.27e1575c", "Vérification des accès…"));
}

void SetupWizard::renderProgress(Html& h) const {
  const int active = setup::activeStep(form_);
  const std::string names[] = {core_._tkT("x.1a7daffc", "Équipe"),
                               core_._tkT("x.a7da5239", "Joueurs"),
                               core_._tkT("x.4f90e596", "Intégrations")};
  h.open("ol", {{"id", "setup-progress"}, {"class", "setup-progress"}});
  for (int step = 1; step <= 3; ++step) {
    // Steps before the active one are done. With active 2, step 1 is done, step 2 is active, and
    // step 3 is plain.
    const char* state = step < active ? "setup-dot done" : step == active ? "setup-dot active" : "setup-dot";
    h.element("li", {{"class", state}, {"data-step", std::to_string(step)}}, names[step - 1]);
  }
  h.close("ol");
}

void SetupWizard::renderFieldError(Html& h, const std::string& field) const {
  const auto it = problems_.find(field);
  if (it == problems_.end()) return;
  // The "-error" suffix on the field id gives each message its own element. role="alert" lets
  // assistive tools announce it.
  h.element("p", {{"id", field + "-error"}, {"class", "setup-error"}, {"role", "alert"}},
            text(it->second));
}

void SetupWizard::renderTeam(Html& h) const {
  h.open("section", {{"id", "setup-team"}, {"class", "setup-card"}});
  h.element("h2", {}, core_._tkT("x.1a7daffc", "Équipe"));
  // Each field sends its own name as the "field" argument to onField. The maxlength attribute
  // repeats the clip that onField applies.
  auto field = [&](const char* id, const char* name, const std::string& label,
                   const std::string& value, int maxLength) {
    h.open("label", {{"class", "setup-field"}, {"for", id}}).text(label).close("label");
    h.empty("input", {{"id", id},
                      {"type", "text"},
                      {"value", value},
                      {"maxlength", std::to_string(maxLength)},
                      {"data-action", "setup-field"},
                      {"data-args", Json({{"field", name}}).dump()},
                      {"data-live", ""}});
    renderFieldError(h, id);
  };
  field("setup-team-name", "name", core_._tkT("x.284f8f5b", "Nom complet de l'équipe"), form_.name,
        static_cast<int>(setup::kMaxTextLength));
  field("setup-short-name", "shortName", core_._tkT("x.0ee55560", "Nom court"), form_.shortName,
        static_cast<int>(setup::kShortNameLength));
  h.element("p", {{"class", "setup-hint"}},
            core_._tkT("x.0671be8c", "Affiché dans la navbar (max 8 caractères)"));

  h.open("label", {{"class", "setup-field"}, {"for", "setup-category"}})
      .text(core_._tkT("x.6b38300a", "Catégorie"))
      .close("label");
  h.open("select", {{"id", "setup-category"},
                    {"data-action", "setup-field"},
                    {"data-args", Json({{"field", "category"}}).dump()}});
  // The empty choice is selected while no category is set. onField accepts an empty value as well
  // as the offered categories.
  h.element("option", {{"value", ""}, Attr::when("selected", form_.category.empty())},
            core_._tkT("x.85e0b7d0", "Choisir…"));
  for (const std::string& category : setup::categories()) {
    h.element("option", {{"value", category}, Attr::when("selected", category == form_.category)},
              category);
  }
  h.close("select");
  renderFieldError(h, "setup-category");
  field("setup-season", "season", core_._tkT("x.f24a14dd", "Saison en cours"), form_.season, 9);

  h.element("p", {{"class", "setup-field"}}, core_._tkT("x.fa84fbf0", "Couleur principale"));
  h.open("div", {{"id", "setup-swatches"}, {"class", "setup-swatches"}});
  for (const std::string& color : setup::swatches()) {
    // Swatches go through the setup-color action straight to pickColor, which validates the
    // colour.
    h.element("button", {{"type", "button"},
                         {"class", color == form_.primaryColor ? "setup-swatch selected" : "setup-swatch"},
                         {"style", "background:" + color},
                         {"aria-label", color},
                         {"data-action", "setup-color"},
                         {"data-args", Json({{"color", color}}).dump()}},
              "");
  }
  // Both the colour picker and the hex input go through onField's "color" case, which trims and
  // validates the value before it reaches pickColor.
  h.empty("input", {{"id", "setup-color-picker"},
                    {"type", "color"},
                    {"value", form_.primaryColor},
                    {"data-action", "setup-field"},
                    {"data-args", Json({{"field", "color"}}).dump()}});
  h.empty("input", {{"id", "setup-color-hex"},
                    {"type", "text"},
                    {"value", form_.primaryColor},
                    {"maxlength", "7"},
                    {"data-action", "setup-field"},
                    {"data-args", Json({{"field", "color"}}).dump()}});
  h.close("div");
  h.close("section");
}

void SetupWizard::renderRoster(Html& h) const {
  const std::size_t count = form_.rows.size();
  h.open("section", {{"id", "setup-roster"}, {"class", "setup-card"}});
  h.element("h2", {}, core_._tkT("x.a7da5239", "Joueurs"));
  h.element("p", {{"id", "setup-counter"}, {"class", "setup-counter"}},
            count > 1 ? core_._tkT("x.4c21ab14", "{n} joueurs ajoutés", {{"n", count}})
                      : core_._tkT("x.0a9f175d", "{n} joueur ajouté", {{"n", count}}));
  h.open("table", {{"id", "setup-rows"}, {"class", "setup-rows"}});
  h.open("thead").open("tr");
  h.element("th", {}, core_._tkT("x.754e6095", "N°"));
  h.element("th", {}, core_._tkT("x.e4387ade", "Prénom"));
  h.element("th", {}, core_._tkT("x.7ff20370", "Nom"));
  h.element("th", {}, core_._tkT("x.86abf0cd", "Poste"));
  h.element("th", {}, "");
  h.close("tr").close("thead").open("tbody");
  for (std::size_t i = 0; i < count; ++i) {
    const setup::RosterRow& row = form_.rows[i];
    auto cell = [&](const char* field, const std::string& id, const std::string& value,
                    const char* type, const char* maxLength) {
      h.open("td").empty("input", {{"id", id},
                                   {"type", type},
                                   {"value", value},
                                   {"maxlength", maxLength},
                                   {"data-action", "setup-row-field"},
                                   {"data-args", Json({{"row", std::to_string(i)}, {"field", field}}).dump()},
                                   {"data-live", ""}});
      h.close("td");
    };
    const std::string n = std::to_string(i);
    h.open("tr", {{"id", "setup-row-" + n}});
    cell("number", "setup-row-number-" + n, row.number, "text", "2");
    // Gives the first-name input the id that addRow focuses on a new row.
    cell("firstName", "setup-row-first-" + n, row.firstName, "text", "80");
    cell("lastName", "setup-row-last-" + n, row.lastName, "text", "80");
    h.open("td").open("select", {{"id", "setup-row-position-" + n},
                                 {"data-action", "setup-row-field"},
                                 {"data-args", Json({{"row", n}, {"field", "position"}}).dump()}});
    h.element("option", {{"value", ""}, Attr::when("selected", row.position.empty())}, "—");
    for (const std::string& position : setup::positions()) {
      h.element("option", {{"value", position}, Attr::when("selected", position == row.position)},
                position);
    }
    h.close("select").close("td");
    // Removal sends only the row index; removeRow erases that row and shifts the rows after it.
    h.open("td").element("button", {{"type", "button"},
                                     {"class", "setup-row-remove"},
                                     {"aria-label", core_._tkT("x.54ec24a1", "Retirer")},
                                     {"data-action", "setup-row-remove"},
                                     {"data-args", argsJson("row", i)}},
                         "×");
    h.close("td").close("tr");
  }
  h.close("tbody").close("table");
  renderFieldError(h, "setup-rows");
  // Disabled at kMaxRows, the same limit addRow checks.
  h.element("button", {{"id", "setup-row-add"},
                       {"type", "button"},
                       {"class", "btn btn-ghost"},
                       Attr::when("disabled", count >= setup::kMaxRows),
                       {"data-action", "setup-row-add"}},
            core_._tkT("x.0584b433", "Ajouter un joueur"));
  h.close("section");
}

void SetupWizard::renderIntegrations(Html& h) const {
  h.open("section", {{"id", "setup-integrations"}, {"class", "setup-card"}});
  h.element("h2", {}, core_._tkT("x.4f90e596", "Intégrations"));
  renderLogo(h);
  for (int i = 0; i < 3; ++i) renderLink(h, i);
  h.close("section");
}

void SetupWizard::renderLogo(Html& h) const {
  // "Updated" takes precedence over "loaded automatically" in the title. onLogoFile sets logoAuto_
  // false, so a chosen file removes the automatic badge.
  h.open("div", {{"id", "setup-logo"},
                 {"class", logoAuto_ ? "setup-logo auto" : "setup-logo"},
                 {"title", logoUpdated_ ? std::optional<std::string_view>(core_._tkT("x.23eee3c3", "Logo mis à jour"))
                           : logoAuto_ ? std::optional<std::string_view>(core_._tkT("x.c04d8838", "Logo chargé automatiquement"))
                                       : std::optional<std::string_view>()}});
  if (!logoPreview_.empty()) {
    h.empty("img", {{"id", "setup-logo-preview"}, {"src", logoPreview_}, {"alt", ""}});
  }
  if (logoAuto_) {
    h.element("span", {{"class", "setup-badge"}},
              core_._tkT("x.04039855", "Logo récupéré automatiquement depuis notre base de données"));
  }
  // The input is hidden inside the label, so clicking the label opens the file dialog. It stays
  // disabled while an upload runs.
  h.open("label", {{"class", "btn btn-ghost"}})
      .text(core_._tkT("x.63e3b434", "Choisir un logo"))
      .empty("input", {{"id", "setup-logo-file"},
                       {"type", "file"},
                       {"accept", "image/png,image/jpeg,image/webp,image/svg+xml"},
                       {"data-max-bytes", std::to_string(setup::kMaxLogoBytes)},
                       {"data-action", "setup-logo-file"},
                       Attr::when("disabled", logoUploading_),
                       Attr::when("hidden", true)})
      .close("label");
  if (!logoProgress_.empty()) {
    h.element("p", {{"id", "setup-logo-progress"}, {"class", "setup-progress-text"}}, logoProgress_);
  }
  h.close("div");
}

void SetupWizard::renderLink(Html& h, int index) const {
  const std::string labels[] = {core_._tkT("x.49c1f36c", "Lien calendrier"),
                                core_._tkT("x.e6b9bb33", "Lien classement"),
                                core_._tkT("x.bd58c48f", "Lien journées / rencontres")};
  // Both arrays are in link-index order, matching kLinkIds and linkField.
  const std::string values[] = {form_.ffbbCalendarUrl, form_.ffbbStandingsUrl, form_.ffbbRoundsUrl};
  const std::string id = kLinkIds[index];
  // The input and its test button share the same arguments, so an edit and a test of the same link
  // update the same LinkStatus.
  const std::string args = argsJson("link", static_cast<std::size_t>(index));
  h.open("div", {{"class", "setup-link"}});
  h.open("label", {{"class", "setup-field"}, {"for", id}}).text(labels[index]).close("label");
  h.empty("input", {{"id", id},
                    {"type", "url"},
                    {"value", values[index]},
                    {"placeholder", "https://competitions.ffbb.com/…"},
                    {"data-action", "setup-link-field"},
                    {"data-args", args},
                    {"data-live", ""}});
  h.element("button", {{"type", "button"},
                       {"class", "btn btn-ghost"},
                       {"id", id + "-test"},
                       {"data-action", "setup-link-test"},
                       {"data-args", args}},
            core_._tkT("x.9264a677", "Tester"));
  const LinkStatus& status = links_[index];
  std::string result;
  const char* kind = "";
  switch (status.state) {
    // An idle link, untested or edited since its last test, shows no status. A check in progress
    // gets no good or bad class.
    case LinkState::kIdle: break;
    case LinkState::kEmpty: result = core_._tkT("x.87c1e739", "✗ Aucun lien renseigné"); kind = "bad"; break;
    case LinkState::kInvalid: result = "✗ " + status.text; kind = "bad"; break;
    case LinkState::kChecking: result = core_._tkT("x.30a67937", "Vérification…"); break;
    case LinkState::kReachable: result = core_._tkT("x.033f3c2b", "✓ Lien accessible"); kind = "good"; break;
    case LinkState::kUnreachable:
      result = core_._tkT("x.215f85a1", "✗ Lien inaccessible ou invalide");
      kind = "bad";
      break;
  }
  if (!result.empty()) {
    h.element("span", {{"id", id + "-status"}, {"class", std::string("setup-link-status ") + kind}},
              result);
  }
  // Launch problems for a link are stored under the link's id, the same id onLinkField clears when
  // the link is typed into.
  renderFieldError(h, id);
  h.close("div");
}

void SetupWizard::renderLaunch(Html& h) const {
  const bool team = setup::teamValid(form_);
  const bool roster = setup::rosterValid(form_);
  h.open("section", {{"id", "setup-launch-box"}, {"class", "setup-card"}});
  h.open("ul", {{"class", "setup-checks"}});
  h.element("li", {{"id", "setup-check-team"}, {"class", team ? "setup-check done" : "setup-check"}},
            core_._tkT("x.bf250b94", "Informations équipe renseignées"));
  h.element("li", {{"id", "setup-check-roster"}, {"class", roster ? "setup-check done" : "setup-check"}},
            core_._tkT("x.a4f3aabe", "Au moins un joueur ajouté"));
  h.close("ul");
  const bool launching = stage_ == Stage::kLaunching;
  // The button is disabled until the team and roster are valid, and while a launch is running.
  // launch() still re-validates through planLaunch.
  h.element("button", {{"id", "setup-launch"},
                       {"type", "button"},
                       {"class", launching ? "btn btn-primary loading" : "btn btn-primary"},
                       Attr::when("disabled", !team || !roster || launching),
                       {"data-action", "setup-launch"}},
            core_._tkT("x.50792518", "Lancer mon club"));
  h.close("section");
}

void SetupWizard::renderSuccess(Html& h) const {
  h.open("section", {{"id", "setup-success"}, {"class", "setup-card setup-success"}});
  h.element("h2", {}, core_._tkT("x.ac65eb67", "C'est parti !"));
  h.element("p", {},
            core_._tkT("x.f5d11bef", "Votre club est configuré et prêt à l'emploi. Bienvenue sur TROKA."));
  // This button exists only in the kConfigured view, the only stage that openApplication accepts.
  h.element("button", {{"id", "setup-open-app"},
                       {"type", "button"},
                       {"class", "btn btn-primary"},
                       {"data-action", "setup-open-app"}},
            core_._tkT("x.8a3e6256", "Accéder à l'app"));
  h.close("section");
}

}  // namespace troka
