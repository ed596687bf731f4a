#pragma once
// An A4 PDF document drawn page by page with the canvas's calls, in millimetres from the top-left
// corner of the current page; text sizes are in points. Text is real text (searchable, copyable),
// JPEG pictures are embedded as their original file, PNG pictures losslessly.
//
// Pages stay editable until the end: each page is recorded, and finish() writes them all. That is
// what lets a report go back with setPage() and number every page once the count is known.
// Not thread-safe: a writer belongs to one thread.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/display/canvas.h"

typedef struct _cairo_surface cairo_surface_t;

namespace troka::display {

enum class Orientation { kPortrait, kLandscape };

// The document's information dictionary, as PDF readers show it. Empty fields are left out.
struct PdfMetadata {
  std::string title;
  std::string author;
  std::string subject;
  std::string creator = "TROKA";
};

class PdfWriter : public Canvas {
 public:
  static constexpr double kA4ShortSide = 210;  // millimetres
  static constexpr double kA4LongSide = 297;

  // A document with one empty page in `orientation`.
  explicit PdfWriter(Orientation orientation = Orientation::kPortrait);
  ~PdfWriter() override;

  // Size of the current page in millimetres.
  double pageWidth() const;
  double pageHeight() const;

  // Appends a page, in the document's orientation unless another is given, and draws on it.
  void addPage(std::optional<Orientation> orientation = std::nullopt);
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // The page being drawn on, counting from 1.
  int currentPage() const { return current_ + 1; }
  // Draws on page `number` (from 1) from now on. kInvalidArgument, changing nothing, when there is
  // no such page.
  Status setPage(int number);

  void setMetadata(PdfMetadata metadata) { metadata_ = std::move(metadata); }

  // Writes every page and returns the PDF file. The document stays as it was: drawing may go on
  // and a later call returns the document with the additions. kInternal when cairo fails (out of
  // memory, or a drawing call it refused).
  Result<std::string> finish();
  // finish() into the file at `path`, replacing it. kUnavailable when the file cannot be written.
  Status save(const std::string& path);

 private:
  struct Page {
    cairo_surface_t* recording;  // owned
    Orientation orientation;
  };

  // Sends drawing to page `index` (from 0).
  void drawOn(int index);

  Orientation orientation_;
  std::vector<Page> pages_;
  int current_ = 0;
  PdfMetadata metadata_;
};

}  // namespace troka::display
