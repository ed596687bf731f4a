/*
 * Lays out the match trombinoscope as a PDF: a title and subtitle header, then one fixed-height
 * band per row, stacked down the page. Each band has a photo frame on the left and three text
 * lines beside it, with a rule under it. A band that would cross the limit line starts a new page,
 * and later pages start higher because they have no header. Empty values print as texts.missing.
 */
#include "roster/trombino_pdf.h"

#include "core/display/pdf_writer.h"

namespace troka::roster {
namespace {

// All layout values are millimetres, measured from the top-left of the page.
constexpr double kLeft = 15;         // mm
constexpr double kTop = 32;          // first band on the first page
constexpr double kNextPageTop = 15;  // first band on the following pages
constexpr double kBand = 15;         // one player
constexpr double kLimit = 275;       // no band passes this line
constexpr double kPhotoWidth = 10.5, kPhotoHeight = 14;

std::string orMissing(const std::string& value, const TrombinoPdfTexts& texts) {
  return value.empty() ? texts.missing : value;
}

std::string filled(std::string text, const std::string& name, const std::string& value) {
  const std::string marker = "{" + name + "}";
  // The search restarts after the inserted value, so a value that itself contains the marker is
  // not replaced again and the loop ends.
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

display::TextStyle style(double size, bool bold = false, display::Color color = {17, 24, 39}) {
  display::TextStyle s;
  s.size = size;
  s.bold = bold;
  s.color = color;
  return s;
}

}  // namespace

Result<std::string> trombinoscopePdf(const std::vector<SheetRow>& rows,
                                     const std::map<std::size_t, std::string>& photos,
                                     const TrombinoPdfTexts& texts) {
  display::PdfWriter pdf;
  pdf.setMetadata({texts.title, "", texts.subtitle});
  pdf.text({kLeft, 18}, texts.title, style(16, true));
  pdf.text({kLeft, 25}, texts.subtitle, style(9, false, {75, 85, 99}));
  const display::Color frame{203, 213, 225};

  double y = kTop;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A band is moved to a new page when its bottom would pass the limit. On the first page the
    // bands start at 32, 47, … 257; the 17th band would start at 272 and end at 287 > 275, so it
    // moves to y = 15 on the next page.
    if (y + kBand > kLimit) {
      pdf.addPage();
      y = kNextPageTop;
    }
    const SheetRow& row = rows[i];
    const display::Rect photo{kLeft, y, kPhotoWidth, kPhotoHeight};
    auto picture = photos.find(i);
    // A missing photo and photo bytes that the writer rejects both fall back to the light grey
    // framed rectangle.
    if (picture == photos.end() || !pdf.image(picture->second, photo).ok()) {
      display::Paint empty;
      empty.fill = display::Color{241, 245, 249};
      empty.stroke = display::Stroke{frame, 0.2};
      pdf.rect(photo, empty);
    }
    // The text starts 4 mm right of the photo frame.
    const double x = kLeft + kPhotoWidth + 4;
    pdf.text({x, y + 4}, orMissing(row.name, texts) + " - " + orMissing(row.lastName, texts) + " - #" +
                             orMissing(row.number, texts),
             style(10, true));
    pdf.text({x, y + 8.5},
             texts.licence + orMissing(row.licence, texts) + " · " + orMissing(row.licenceDate, texts),
             style(8.5));
    std::string last = filled(filled(texts.categoryBirth, "cat", orMissing(row.category, texts)), "birth",
                              orMissing(row.birthdate, texts));
    last += "     " + orMissing(row.gender, texts) + " · " + orMissing(row.nationality, texts);
    pdf.text({x, y + 12.5}, last, style(8.5, false, {55, 65, 81}));
    // The rule is drawn 0.5 mm above the band's bottom and spans the page width less both margins.
    pdf.line({kLeft, y + kBand - 0.5}, {pdf.pageWidth() - kLeft, y + kBand - 0.5}, {frame, 0.15});
    y += kBand;
  }
  return pdf.finish();
}

}  // namespace troka::roster
