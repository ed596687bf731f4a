#pragma once
// The spreadsheet of a finished match's box score: UTF-8 with a byte-order mark, ";" between
// fields, CR LF after each line, and its file name. Names are written as text a spreadsheet
// shows, never as a formula it would run.

#include <string>

#include "base/json.h"

namespace troka::stats {

// The CSV text of a stored match record.
std::string matchCsv(const Json& record);

// "<club>_vs_<opponent>_<date>.csv", each part cleaned for any file system.
std::string matchCsvFileName(const std::string& clubShortName, const Json& record);

}  // namespace troka::stats
