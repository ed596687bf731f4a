#pragma once
// Where the PDF writer and the PNG surface put what cairo writes: a string in memory, then, when
// asked, a file.

#include <cairo.h>

#include <string>
#include <string_view>

#include "base/result.h"

namespace troka::display {

// A cairo write function appending to the std::string passed as `closure`.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length);

// Replaces the file at `path` with `bytes`. kUnavailable when it cannot be written.
Status writeFile(const std::string& path, std::string_view bytes);

}  // namespace troka::display
