#pragma once
// Hands a file the application made (a spreadsheet, a PDF) to the person: in the desktop
// application a save dialog of the system writes it where they choose; in a browser it downloads.

#include <string>

namespace troka {

class Core;

// `name` is the suggested file name, `mime` its type, `bytes` its content.
void saveFile(Core& core, const std::string& name, const std::string& mime, const std::string& bytes);

}  // namespace troka
