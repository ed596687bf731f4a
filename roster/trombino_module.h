#pragma once
// The trombinoscope view ("trombino-view", staff): the season tab uploads the federation's PDF,
// has the server read it into the `trombinoscope` team document (listened to while the
// application runs) and copies its entries onto the roster; the match tab shows the sheet of the
// players of one match and prints it (a print of the page's sheet, or an A4 PDF download).

#include <functional>
#include <string>

#include "base/json.h"
#include "core/page_protocol.h"
#include "roster/trombinoscope.h"

namespace troka {

class Core;
class Roster;
class Html;

class TrombinoModule {
 public:
  TrombinoModule(Core& core, Roster& roster);
  ~TrombinoModule();

  // switchTrombinoTab("season" | "match").
  void switchTrombinoTab(const std::string& tab);
  // uploadTrombinoPdf(file): upload, merge into the document, server reading, re-read, count.
  void uploadTrombinoPdf(const PageFile& file);
  // linkTrombinoToRoster(): copies the extracted entries onto the roster and saves it.
  void linkTrombinoToRoster();
  // renderMatchTrombino(matchKey): selects the match whose sheet the match tab shows.
  void renderMatchTrombino(const std::string& matchKey);
  // printMatchTrombino(): the browser's print of the sheet (A4, 12 mm margins).
  void printMatchTrombino();
  // The sheet as the A4 PDF "trombinoscope.pdf", with the players' photos, offered as a download.
  void downloadMatchPdf();

  void render(Html& h) const;

 private:
  void listen();
  void renderSeasonTab(Html& h) const;
  void renderMatchTab(Html& h) const;
  void renderSheet(Html& h, const roster::MatchSquad& squad) const;
  roster::MatchSquad currentSquad() const;
  Json history() const;
  std::string matchLabel(const roster::TrombinoMatch& match) const;
  void setUploadStatus(std::string text, std::string kind);

  Core& core_;
  Roster& roster_;
  std::string tab_ = "season";
  Json doc_ = Json::object();
  std::function<void()> stopListening_;
  std::string fileLine_;
  std::string uploadStatus_;
  std::string uploadKind_;
  bool uploading_ = false;
  std::string linkReport_;
  std::string matchKey_;
  Json announcements_ = Json::array();
  bool pdfBusy_ = false;
};

}  // namespace troka
