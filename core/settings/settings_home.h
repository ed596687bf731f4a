#pragma once
// The settings: their home inside the "more-view" view and the pages opened from it (theme, court,
// account, data, about; the language page has its own module). Pages show over the application,
// one at a time, like the language page.

#include <functional>
#include <string>
#include <vector>

namespace troka {

class Core;
class Html;
struct ViewEntry;

class SettingsHome {
 public:
  explicit SettingsHome(Core& core);

  // A page a domain module adds: a row of the settings home while `visible` answers true, and its
  // content inside the settings card. Optional: the row's current value, the title of the group
  // it sits in ("Effectif" when unset) and a navigation target the row opens instead of a card.
  struct ModulePage {
    std::string id;
    std::function<bool()> visible;
    std::function<std::string()> title;
    std::function<void(Html&)> render;
    std::function<std::string()> value;
    std::function<std::string()> group;
    std::string view;
    std::function<void()> opened = nullptr;  // runs each time the page opens
  };
  void addPage(ModulePage page);
  // The account page's own section (profile, password, deletion), drawn above the sign-out.
  void setAccountSection(std::function<void(Html&)> render) { accountSection_ = std::move(render); }

  // Opens page `page` ("theme", "court", "account", "data", "about", "language", or a module's
  // visible page); unknown names change nothing.
  void openPage(const std::string& page);
  void closePage();
  const std::string& openPageId() const { return page_; }

  // The settings home, as the content of "more-view".
  void renderHome(Html& html, const ViewEntry& entry) const;
  // The open page, if any.
  void render(Html& html) const;

 private:
  void renderThemePage(Html& h) const;
  void renderCourtPage(Html& h) const;
  void renderAccountPage(Html& h) const;
  void renderDataPage(Html& h) const;
  void renderAboutPage(Html& h) const;
  void openCard(Html& h, const std::string& id, const std::string& title) const;
  const ModulePage* modulePage(const std::string& id) const;
  void closeCard(Html& h) const;

  Core& core_;
  std::string page_;
  std::vector<ModulePage> modulePages_;
  std::function<void(Html&)> accountSection_;
};

// The display name of a theme id ("theme-ocean" → "Océan") and of a court appearance.
std::string themeLabel(const Core& core, const std::string& themeId);
std::string courtLabel(const Core& core, const std::string& court);
// The display name of a role ("" → "Non connecté").
std::string roleLabel(const Core& core, const std::string& role);

}  // namespace troka
