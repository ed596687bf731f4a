/*
 * Handles the trombinoscope view's staff actions and keeps the state that the view's rendering
 * reads. A season upload runs as a chain of callbacks: storage upload, a write of the team
 * document, the server-side "parseTrombinoscope" call, then a server re-read into doc_. A
 * team-document listener, started when the cloud's initial data is ready, keeps doc_ current.
 * Linking copies doc_'s players onto the roster and persists it. The match tab's print and PDF
 * download both build the squad from the selected match key, the stored history and the
 * announcements fetched each time the view is prepared.
 */
#include "roster/trombino_module.h"
#include "roster/roster.h"

#include <cmath>
#include <map>
#include <memory>

#include "base/base64.h"
#include "base/log.h"
#include "core/cloud/cloud.h"
#include "core/club/season.h"
#include "core/core.h"
#include "core/file_save.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/sync/team_sync.h"
#include "roster/trombino_pdf.h"

namespace troka {
namespace {

// An empty season id becomes "current", so uploaded file paths and PDF subtitles never have an
// empty season segment.
std::string pdfSeason(const Core& core) {
  return core.CURRENT_SEASON.empty() ? "current" : core.CURRENT_SEASON;
}

// An empty message is replaced by the generic failure word, so the user still sees "Erreur : …"
// text.
std::string errorText(const Core& core, const std::string& message) {
  return core._tkT("x.c6ae9f90", "Erreur :") + " " +
         (message.empty() ? core._tkT("x.0ff45fa6", "Échec") : message);
}

// The picture bytes of a photo given as an image data address; nullopt for other addresses.
std::optional<std::string> dataImageBytes(const std::string& address) {
  // Only base64 image data addresses are decoded. For example, "data:image/png;base64,AAAA" has
  // its comma at 21 and ";base64" at 14, so the bytes after the comma are decoded. A data address
  // without ";base64" before the comma gives nullopt.
  if (!address.starts_with("data:image/")) return std::nullopt;
  const auto comma = address.find(',');
  if (comma == std::string::npos || address.rfind(";base64", comma) == std::string::npos)
    return std::nullopt;
  return base64Decode(std::string_view(address).substr(comma + 1));
}

}  // namespace

TrombinoModule::TrombinoModule(Core& core, Roster& roster) : core_(core), roster_(roster) {
  // The view renderer and the prepare hook are registered once here. The announcements are
  // refetched on every prepare and replaced as a whole, but only when the query succeeds.
  core_.nav().setViewRenderer("trombino-view", [this](Html& h, const ViewEntry&) { render(h); });
  core_.nav().onPrepare("trombino-view", [this](const ViewEntry&) {
    // The convocations name the players of a planned match.
    core_.sync().teamRef("messages").child("announcements").getAll([this](Result<QuerySnapshot> snap) {
      if (!snap) return;
      announcements_ = Json::array();
      for (const DocSnapshot& doc : snap->docs) announcements_.push_back(doc.data);
    });
  });
  // The listener waits for the initial cloud data, because staff status and the team path are read
  // inside listen().
  core_.bus().on("cloud:initial-data-ready", [this](const Json&) { listen(); });

  onStaffAction(core_, "trombino-tab", [this](const PageEvent& e) { switchTrombinoTab(e.arg("tab")); });
  onStaffAction(core_, "trombino-upload", [this](const PageEvent& e) {
    if (auto file = e.file()) uploadTrombinoPdf(*file);
  });
  onStaffAction(core_, "trombino-link", [this](const PageEvent&) { linkTrombinoToRoster(); });
  onStaffAction(core_, "trombino-match", [this](const PageEvent& e) { renderMatchTrombino(e.arg("value")); });
  onStaffAction(core_, "trombino-print", [this](const PageEvent&) { printMatchTrombino(); });
  onStaffAction(core_, "trombino-pdf", [this](const PageEvent&) { downloadMatchPdf(); });
}

TrombinoModule::~TrombinoModule() {
  // Stopping the listener keeps its callback from writing into doc_ after this object is
  // destroyed.
  if (stopListening_) stopListening_();
}

void TrombinoModule::listen() {
  // Called again on each "initial-data-ready": the previous listener is stopped and doc_ is
  // cleared before a new one starts. Non-staff users keep an empty doc_ with no listener.
  if (stopListening_) stopListening_();
  stopListening_ = nullptr;
  doc_ = Json::object();
  if (!trokaIsStaff(core_)) return;
  stopListening_ = core_.sync().teamRef("trombinoscope").listen(
      {}, [this](const DocSnapshot& snap) { doc_ = snap.exists ? snap.data : Json::object(); },
      [](const Error& error) { log::warn("trombinoscope", "écoute impossible : " + error.message); });
}

void TrombinoModule::switchTrombinoTab(const std::string& tab) {
  // Any other value is ignored, so tab_ is always "season" or "match".
  if (tab == "season" || tab == "match") tab_ = tab;
}

void TrombinoModule::setUploadStatus(std::string text, std::string kind) {
  uploadStatus_ = std::move(text);
  uploadKind_ = std::move(kind);
}

void TrombinoModule::uploadTrombinoPdf(const PageFile& file) {
  // uploading_ stays true from here until the chain ends in success or fail(), so a second file
  // sent meanwhile is dropped.
  if (uploading_) return;
  // The size is rounded to the nearest Ko, for example 1536 bytes gives 1.5 and rounds to 2.
  fileLine_ = core_._tkT("m.fileSizeKo", "{name} ({n} Ko)",
                         {{"name", file.name}, {"n", std::llround(static_cast<double>(file.size) / 1024)}});
  Cloud* cloud = core_.cloud();
  const std::string club = core_.CLUB_CONFIG.clubId;
  // A file that is too large gets a specific message. Empty bytes, no cloud or no club id fall
  // back to the generic failure word.
  if (file.tooLarge || file.bytes.empty() || !cloud || club.empty()) {
    setUploadStatus(errorText(core_, file.tooLarge ? core_._tkT("x.1c274bf3", "fichier trop volumineux") : ""),
                    "error");
    return;
  }
  uploading_ = true;
  setUploadStatus(core_._tkT("x.0c340246", "Upload en cours…"), "info");
  const std::int64_t now = core_.scheduler().now();
  const std::string season = pdfSeason(core_);
  // The file name is the season plus the scheduler time, for example
  // "trombinoscopes/c1/current_1700.pdf" for club c1 with no season set, so each upload gets its
  // own path.
  const std::string path = "trombinoscopes/" + club + "/" + season + "_" + std::to_string(now) + ".pdf";
  const std::string teamPath = core_.sync().fsp().teamRoot();
  auto fail = [this](const std::string& message) {
    uploading_ = false;
    setUploadStatus(errorText(core_, message), "error");
  };
  // Each step starts only from the previous step's success. Any failure goes through fail(), which
  // clears uploading_ and shows the error.
  cloud->upload(path, file.bytes, "application/pdf", nullptr,
                [this, cloud, path, teamPath, now, season, fail](Result<std::string> url) {
    if (!url) return fail(url.error().message);
    const Json fields = {{"pdfUrl", *url}, {"pdfPath", path}, {"uploadedAt", now}, {"seasonId", season}};
    core_.sync().teamRef("trombinoscope").set(fields, [this, cloud, path, teamPath, fail](Status s) {
      if (!s) return fail(s.error().message);
      setUploadStatus(core_._tkT("x.c60099e9", "Lecture du PDF en cours…"), "info");
      cloud->callCallable("parseTrombinoscope", {{"pdfPath", path}, {"teamPath", teamPath}},
                          [this, fail](Result<Json> reply) {
        if (!reply) return fail(reply.error().message);
        // The document is re-read from the server so that the players written by the parsing call
        // are seen here even before the listener delivers them.
        core_.sync().teamRef("trombinoscope").get([this, fail](Result<DocSnapshot> snap) {
          if (!snap) return fail(snap.error().message);
          uploading_ = false;
          doc_ = snap->exists ? snap->data : Json::object();
          const Json players = doc_.value("players", Json::array());
          setUploadStatus(std::to_string(players.is_array() ? players.size() : 0) + " " +
                              core_._tkT("h.0d153715", "joueur(s) extrait(s). Clique sur « Lier au roster » pour "
                                         "reporter ces informations sur l'effectif."),
                          "success");
        }, Source::kServer);
      });
    }, true);
  });
}

void TrombinoModule::linkTrombinoToRoster() {
  // Works from doc_, which is filled by the listener or by the last upload's re-read; with no
  // players nothing is linked.
  const Json entries = doc_.value("players", Json::array());
  if (!entries.is_array() || entries.empty()) {
    linkReport_ = core_._tkT("x.f589ea31", "Rien à lier. Uploade un PDF d'abord.");
    return;
  }
  const roster::TrombinoLinkReport report = roster::linkTrombinoToRoster(roster_.baseRoster, entries);
  std::string text = core_._tkT("m.playersEnriched", "{n} joueur(s) enrichi(s)", {{"n", report.enriched}});
  if (!report.unmatched.empty()) {
    text += core_._tkT("p.noRosterMatch", " · {n} sans équivalent effectif",
                       {{"n", report.unmatched.size()}});
    std::string names;
    // At most three unmatched names are listed, with "…" appended when there are more; five
    // unmatched show the first three.
    for (std::size_t i = 0; i < report.unmatched.size() && i < 3; ++i)
      names += (i ? ", " : "") + report.unmatched[i];
    text += " : " + names + (report.unmatched.size() > 3 ? "…" : "");
  }
  linkReport_ = text;
  // With nothing enriched the roster is unchanged, so there is no change event and no save.
  if (report.enriched == 0) return;
  core_.bus().emit("troka:roster-changed");
  roster_.persist([this](TeamSync::SaveResult result) {
    // A save that succeeded online is silent. An offline result is marked not ok before its
    // message is built, and it is shown as a warning rather than an error.
    if (result.ok && !result.offline) return;
    if (result.offline) result.ok = false;
    core_.showToast(roster_.saveMessage(result, ""), result.offline ? "warning" : "error", 6000);
  });
}

void TrombinoModule::renderMatchTrombino(const std::string& matchKey) { matchKey_ = matchKey; }

Json TrombinoModule::history() const {
  const auto stored = core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "history"));
  // The parse does not throw (third argument false); an unparsable or non-array value yields an
  // empty array.
  Json list = Json::parse(stored.value_or("[]"), nullptr, false);
  return list.is_array() ? list : Json::array();
}

roster::MatchSquad TrombinoModule::currentSquad() const {
  return roster::matchSquad(matchKey_, core_.upcomingMatches, history(), announcements_,
                            roster_.baseRoster);
}

void TrombinoModule::printMatchTrombino() {
  if (matchKey_.empty()) {
    core_.showToast(core_._tkT("x.3c645e4d", "Sélectionne un match d'abord."), "warning");
    return;
  }
  if (currentSquad().players.empty()) {
    core_.showToast(core_._tkT("x.19e17ecf", "Rien à imprimer pour ce match."), "warning");
    return;
  }
  // The selector names the article that renderSheet emits with id "trombino-sheet".
  core_.command("hook", {{"name", "printSheet"}, {"selector", "#trombino-sheet"}});
}

void TrombinoModule::downloadMatchPdf() {
  if (matchKey_.empty()) {
    core_.showToast(core_._tkT("x.3c645e4d", "Sélectionne un match d'abord."), "warning");
    return;
  }
  const roster::MatchSquad squad = currentSquad();
  if (squad.players.empty()) {
    core_.showToast(core_._tkT("x.19e17ecf", "Rien à imprimer pour ce match."), "warning");
    return;
  }
  // Only one PDF build runs at a time; pdfBusy_ also disables the view's PDF button.
  if (pdfBusy_) return;
  pdfBusy_ = true;

  struct Build {
    std::vector<roster::SheetRow> rows;
    std::map<std::size_t, std::string> photos;
    // pending starts at 1 so that a download finishing early cannot build the PDF before the loop
    // has started every other download. The final release() below drops this extra count.
    std::size_t pending = 1;  // released once every fetch was started
  };
  auto build = std::make_shared<Build>();
  for (const Json& player : squad.players) build->rows.push_back(roster::sheetRow(player));

  roster::TrombinoPdfTexts texts;
  texts.title = core_._tkT("nav.trombino", "Trombinoscope");
  std::string match;
  for (const roster::TrombinoMatch& m : roster::trombinoMatches(core_.upcomingMatches, history()))
    if (m.key == matchKey_) match = matchLabel(m);
  texts.subtitle = core_.CLUB_CONFIG.name + " · " + pdfSeason(core_) + " · " + match;
  texts.licence = core_._tkT("x.87fcaf14", "Licence :") + " ";
  texts.categoryBirth = core_._tkT("x.61706dba", "Catégorie : {cat}     Né(e) : {birth}");

  auto release = [this, build, texts] {
    // Only the last release builds the PDF. For example, two http photos raise pending to 3, and
    // the build happens on the third decrement, whichever comes last.
    if (--build->pending > 0) return;
    pdfBusy_ = false;
    auto pdf = roster::trombinoscopePdf(build->rows, build->photos, texts);
    if (!pdf) {
      core_.showToast(errorText(core_, pdf.error().message), "error");
      return;
    }
    saveFile(core_, "trombinoscope.pdf", "application/pdf", *pdf);
  };
  Cloud* cloud = core_.cloud();
  for (std::size_t i = 0; i < build->rows.size(); ++i) {
    const std::string& photo = build->rows[i].photo;
    // Photos that are neither image data addresses nor http addresses, or http ones with no cloud,
    // get no bytes and so an empty frame.
    if (photo.empty()) continue;
    if (auto bytes = dataImageBytes(photo)) {
      build->photos[i] = std::move(*bytes);
    } else if (cloud && photo.starts_with("http")) {
      ++build->pending;
      cloud->downloadFile(photo, [build, i, release](Result<std::string> bytes) {
        if (bytes) build->photos[i] = std::move(*bytes);
        release();  // a photo that cannot be read leaves an empty frame
      });
    }
  }
  release();
}

}  // namespace troka
