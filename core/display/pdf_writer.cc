/*
 * Builds a multi-page A4 PDF by recording each page's drawing on its own cairo recording surface,
 * sized in points, and replaying every recording into a PDF stream only when finish() is called.
 * The constructor creates the first page, and addPage() and setPage() both go through drawOn(),
 * which makes a new context scaled from millimetres to points and hands it to the canvas with
 * attach(). pages_ owns the recordings and current_ indexes the page being drawn. Because finish()
 * only reads the recordings, it can be called again after more drawing.
 */
#include "core/display/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "core/display/cairo_output.h"

namespace troka::display {
namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835, so 210 mm becomes about 595.3 points and
// 297 mm about 841.9.
constexpr double kPointsPerMillimetre = 72 / 25.4;

double widthOf(Orientation orientation) {
  return orientation == Orientation::kPortrait ? PdfWriter::kA4ShortSide : PdfWriter::kA4LongSide;
}

double heightOf(Orientation orientation) {
  return orientation == Orientation::kPortrait ? PdfWriter::kA4LongSide : PdfWriter::kA4ShortSide;
}

Error cairoError(const char* what, cairo_status_t status) {
  return makeError(ErrorCode::kInternal, std::string(what) + ": " + cairo_status_to_string(status));
}

}  // namespace

// The canvas works in millimetres here: a font unit is one point (25.4/72 ≈ 0.353 mm) and a pixel
// is 1/96 inch (25.4/96 ≈ 0.265 mm).
PdfWriter::PdfWriter(Orientation orientation)
    : Canvas(/*fontUnit=*/25.4 / 72, /*pixel=*/25.4 / 96), orientation_(orientation) {
  // The first page exists from construction, so pageWidth() and current_ are valid before any
  // addPage() call.
  addPage();
}

PdfWriter::~PdfWriter() {
  attach(nullptr);  // the context refers to a recording released below
  for (Page& page : pages_) cairo_surface_destroy(page.recording);
}

double PdfWriter::pageWidth() const { return widthOf(pages_[current_].orientation); }
double PdfWriter::pageHeight() const { return heightOf(pages_[current_].orientation); }

void PdfWriter::addPage(std::optional<Orientation> orientation) {
  // The constructor's orientation is the fallback, and it also sizes the PDF surface that finish()
  // opens.
  const Orientation chosen = orientation.value_or(orientation_);
  // Recorded in points, the unit of the PDF page, with the page as its bounds.
  const cairo_rectangle_t bounds{0, 0, widthOf(chosen) * kPointsPerMillimetre,
                                 heightOf(chosen) * kPointsPerMillimetre};
  // The page is stored before drawOn() so that index size() - 1 names it; the vector holds raw
  // pointers, so growing it leaves earlier recordings untouched.
  pages_.push_back({cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds), chosen});
  drawOn(static_cast<int>(pages_.size()) - 1);
}

Status PdfWriter::setPage(int number) {
  // Page numbers count from 1; checking before drawOn() leaves the current page unchanged on
  // error.
  if (number < 1 || number > pageCount()) {
    return makeError(
        ErrorCode::kInvalidArgument,
        "no page " + std::to_string(number) + " in a document of " + std::to_string(pageCount()));
  }
  drawOn(number - 1);
  return Status::Ok();
}

void PdfWriter::drawOn(int index) {
  // Every switch creates a fresh cairo_t, so clip, transform and source set on the previous page's
  // context do not carry over.
  current_ = index;
  cairo_t* cr = cairo_create(pages_[index].recording);
  // After this scale, canvas coordinates in millimetres land in the recording's point space: 100
  // mm becomes about 283.5 points.
  cairo_scale(cr, kPointsPerMillimetre, kPointsPerMillimetre);
  attach(cr);
}

Result<std::string> PdfWriter::finish() {
  // A drawing error already recorded by the canvas is returned before any PDF output is produced.
  if (Status drawn = drawingStatus(); !drawn) return drawn.error();
  std::string bytes;
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
      appendToString, &bytes, widthOf(orientation_) * kPointsPerMillimetre,
      heightOf(orientation_) * kPointsPerMillimetre);
  const std::pair<cairo_pdf_metadata_t, const std::string*> fields[] = {
      {CAIRO_PDF_METADATA_TITLE, &metadata_.title},
      {CAIRO_PDF_METADATA_AUTHOR, &metadata_.author},
      {CAIRO_PDF_METADATA_SUBJECT, &metadata_.subject},
      {CAIRO_PDF_METADATA_CREATOR, &metadata_.creator}};
  for (const auto& [field, value] : fields) {
    // Empty fields are skipped so the PDF leaves them out; creator is non-empty unless the caller
    // clears it.
    if (!value->empty()) cairo_pdf_surface_set_metadata(pdf, field, value->c_str());
  }

  cairo_t* cr = cairo_create(pdf);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  for (const Page& page : pages_) {
    status = cairo_surface_status(page.recording);
    // The first recording in error stops the loop, and its status becomes the result.
    if (status != CAIRO_STATUS_SUCCESS) break;
    // The size must be set before anything is painted on the page, so a landscape page gets an
    // 841.9 × 595.3 point media box.
    cairo_pdf_surface_set_size(pdf, widthOf(page.orientation) * kPointsPerMillimetre,
                               heightOf(page.orientation) * kPointsPerMillimetre);
    // Replaying a recording keeps every operation as it was drawn: glyphs stay text and
    // pictures keep their JPEG data.
    cairo_set_source_surface(cr, page.recording, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
  }
  // Only the first failure is kept: a recording's error takes precedence over the context's, which
  // takes precedence over the surface's.
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing writes the remaining PDF data through appendToString into bytes, so the string is
  // complete only after this call.
  cairo_surface_finish(pdf);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  if (status != CAIRO_STATUS_SUCCESS) return cairoError("PDF not written", status);
  return bytes;
}

Status PdfWriter::save(const std::string& path) {
  Result<std::string> bytes = finish();
  if (!bytes) return bytes.error();
  return writeFile(path, *bytes);
}

}  // namespace troka::display
