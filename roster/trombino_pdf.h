#pragma once
// The printable trombinoscope of a match as an A4 PDF ("trombinoscope.pdf"): a header, then one
// 15 mm band per player with his photo, his name line, his licence and his category, birth date,
// gender and nationality; a new page starts when a band would pass 275 mm.

#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "roster/trombinoscope.h"

namespace troka::roster {

// The translated texts of the document; `{cat}` and `{birth}` are filled per player.
struct TrombinoPdfTexts {
  std::string title;           // "Trombinoscope"
  std::string subtitle;        // club, team, season, match
  std::string licence;         // "Licence : "
  std::string categoryBirth;   // "Catégorie : {cat}     Né(e) : {birth}"
  std::string missing = "-";   // a value the record lacks
};

// The document for `rows`; `photos` holds the picture bytes (PNG or JPEG) of a row by its index,
// and a row without one (or whose bytes do not decode) gets an empty frame. kInternal when the
// PDF cannot be produced.
Result<std::string> trombinoscopePdf(const std::vector<SheetRow>& rows,
                                     const std::map<std::size_t, std::string>& photos,
                                     const TrombinoPdfTexts& texts);

}  // namespace troka::roster
