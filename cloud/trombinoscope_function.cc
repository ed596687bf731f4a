/*
 * Registers the callable parseTrombinoscope, which reads a team sheet PDF from a club's storage,
 * extracts its text and writes the parsed players into the team's trombinoscope document. The
 * request is checked in order: caller signed in, team path valid, PDF path inside that club's
 * trombinoscopes folder, and staff role unless the caller is admin. Then come the storage read,
 * pdfText, parseTrombinoscopeText and one engine commit. pdfText takes each page's embedded text
 * and runs French OCR only on pages whose text is blank, with one time budget shared by all pages.
 */
#include "cloud/trombinoscope_function.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <chrono>
#include <memory>
#include <vector>

#include "base/log.h"
#include "cloud/trombinoscope_parse.h"
#include "wire/document_path.h"
#include "wire/plain_fields.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

// PDF sizes are in points of 1/72 inch, so a page dimension in pixels is its points / 72 * 300.
constexpr double kOcrDpi = 300;

using Clock = std::chrono::steady_clock;

// Negative once the deadline has passed.
std::int64_t millisecondsLeft(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

Error tooLong() {
  return makeError(ErrorCode::kInvalidArgument,
                   "PDF trop long à lire (" + std::to_string(kMaxPdfSeconds) +
                       " secondes au plus) : envoyez une feuille d'équipe plus courte.");
}

std::string utf8(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

// Empty or whitespace-only text counts as blank, which sends the page to OCR.
bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// The OCR of one rendered page, in French, given up at `deadline`.
Result<std::string> ocrPage(const poppler::page& page, Clock::time_point deadline) {
  // A page's size is whatever its file says: measure what the rendering would cost first.
  const poppler::rectf box = page.page_rect();
  // For example, an A4 page of 595 × 842 points gives about 2479 × 3508, roughly 8.7 million
  // pixels.
  const double pixels = (box.width() / 72 * kOcrDpi) * (box.height() / 72 * kOcrDpi);
  // Written as a negation so that a NaN size also fails and is refused.
  if (!(pixels <= static_cast<double>(kMaxOcrPixels))) {
    return makeError(ErrorCode::kInvalidArgument,
                     "Page trop grande pour être lue : une page A3 au plus.");
  }
  poppler::page_renderer renderer;
  // One byte per pixel, which matches the 1 passed as bytes-per-pixel to SetImage.
  renderer.set_image_format(poppler::image::format_gray8);
  const poppler::image image = renderer.render_page(&page, kOcrDpi, kOcrDpi);
  if (!image.is_valid()) return makeError(ErrorCode::kInvalidArgument, "PDF illisible.");
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "fra") != 0) {
    return makeError(ErrorCode::kUnavailable, "Lecture des pages scannées indisponible.");
  }
  api.SetPageSegMode(tesseract::PSM_AUTO);
  // bytes_per_row gives Tesseract the row stride, so rows that poppler pads are read correctly.
  api.SetImage(reinterpret_cast<const unsigned char*>(image.const_data()), image.width(),
               image.height(), 1, image.bytes_per_row());
  api.SetSourceResolution(static_cast<int>(kOcrDpi));
  // Measured after rendering, so rendering time counts against the same budget.
  const std::int64_t left = millisecondsLeft(deadline);
  if (left <= 0) return tooLong();
  tesseract::ETEXT_DESC monitor;
  // The remaining time is clamped because set_deadline_msecs takes a 32-bit value.
  monitor.set_deadline_msecs(static_cast<std::int32_t>(std::min<std::int64_t>(left, INT32_MAX)));
  if (api.Recognize(&monitor) != 0 || monitor.deadline_exceeded()) {
    api.End();
    return tooLong();
  }
  // GetUTF8Text returns a new[] buffer, which unique_ptr<char[]> releases. A null result gives
  // empty text.
  std::unique_ptr<char[]> text(api.GetUTF8Text());
  api.End();
  return std::string(text ? text.get() : "");
}

// "clubs/<clubId>/teams/<teamId>/app" → {clubId, teamId}; nullopt for anything else.
std::optional<std::pair<std::string, std::string>> teamRoot(const std::string& path) {
  if (!checkDocumentPath(path + "/trombinoscope").ok()) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // On the last piece, slash is npos, so substr takes the rest of the path.
    parts.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.size() != 5 || parts[0] != "clubs" || parts[2] != "teams" || parts[4] != "app")
    return std::nullopt;
  return std::make_pair(parts[1], parts[3]);
}

Result<Json> parseTrombinoscope(Engine& engine, Storage& storage, const MemberLookup& lookup,
                                const std::string& bucket, const Caller& caller,
                                const Json& body) {
  if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
  const std::string teamPath = textField(body, "teamPath");
  const std::string pdfPath = textField(body, "pdfPath");
  const auto team = teamRoot(teamPath);
  if (!team) return makeError(ErrorCode::kInvalidArgument, "Chemin d'équipe invalide.");
  const auto& [clubId, teamId] = *team;
  // The PDF must sit under trombinoscopes/ of the same club as the team, so one club's team cannot
  // import another club's file.
  if (!pdfPath.starts_with("trombinoscopes/" + clubId + "/") || !checkObjectPath(pdfPath).ok()) {
    return makeError(ErrorCode::kInvalidArgument, "Chemin du PDF invalide.");
  }
  // Admin callers skip the member lookup. Other callers need a club-admin role, or a coach or
  // admin role on this team.
  if (!caller.admin) {
    const MemberFacts facts = lookup(clubId, caller.uid);
    const std::string role = facts.teamRole(teamId);
    const bool staff = facts.clubAdmin() || role == "coach" || role == "admin";
    // A demo role, at club or team level, is refused even alongside a staff role.
    if (facts.role == "demo" || role == "demo" || !staff) {
      return makeError(ErrorCode::kPermissionDenied, "Accès refusé. Réservé aux coachs.");
    }
  }

  auto file = storage.read(caller, bucket, pdfPath, "");
  if (!file) {
    // Only "not found" gets its own message; any other storage error is passed on unchanged.
    if (file.error().code == ErrorCode::kNotFound)
      return makeError(ErrorCode::kNotFound, "PDF introuvable.");
    return file.error();
  }
  auto text = pdfText(file->second);
  if (!text) return text.error();
  const Json players = parseTrombinoscopeText(*text);

  const std::string docPath = teamPath + "/trombinoscope";
  // The commit reads the current document and replaces only its "players" field, keeping any other
  // fields. It passes the existing createTime, or 0 when the document does not exist yet.
  auto committed = engine.commit(
      {docPath}, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        const auto& doc = current.at(docPath);
        Json fields = doc ? doc->fields : Json::object();
        fields["players"] = toWire(players);
        return std::vector<Mutation>{{docPath, std::move(fields), doc ? doc->createTime : 0}};
      });
  if (!committed) return committed.error();
  log::info("trombinoscope", docPath + " : " + std::to_string(players.size()) + " joueur(s)");
  // "count" is the number of entries in the parsed players.
  return Json{{"count", players.size()}};
}

}  // namespace

// The bytes are copied into a vector<char> because poppler loads from a pointer to its byte array.
// Encrypted (locked) files are refused, and the page count is checked before any page is read.
Result<std::string> pdfText(const std::string& bytes) {
  std::vector<char> data(bytes.begin(), bytes.end());
  std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&data));
  if (!document || document->is_locked())
    return makeError(ErrorCode::kInvalidArgument, "PDF illisible.");
  if (document->pages() > kMaxPdfPages) {
    return makeError(ErrorCode::kInvalidArgument, "PDF trop long : " +
                                                      std::to_string(kMaxPdfPages) +
                                                      " pages au plus.");
  }
  // One deadline covers every page, counting both text extraction and OCR.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kMaxPdfSeconds);
  std::string text;
  for (int i = 0; i < document->pages(); ++i) {
    // Checked before each page, so a run of slow pages stops between pages as well as inside OCR.
    if (Clock::now() >= deadline) return tooLong();
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    std::string pageText = utf8(page->text(poppler::rectf(), poppler::page::physical_layout));
    if (blank(pageText)) {
      auto ocr = ocrPage(*page, deadline);
      if (!ocr) return ocr.error();
      pageText = std::move(*ocr);
    }
    // Pages are joined with a form feed, added by index for every page after the first.
    if (i > 0) text += '\f';
    text += pageText;
  }
  return text;
}

void registerTrombinoscopeFunction(FunctionRegistry& registry, Engine& engine, Storage& storage,
                                   MemberLookup lookup, std::string bucket) {
  registry.registerFunction(
      "parseTrombinoscope", [&engine, &storage, lookup = std::move(lookup),
                             bucket = std::move(bucket)](const Caller& caller, const Json& body) {
        return parseTrombinoscope(engine, storage, lookup, bucket, caller, body);
      });
}

}  // namespace troka::cloud
