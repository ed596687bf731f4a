/*
 * Output helpers for cairo: a write callback that appends each chunk to an in-memory string, and a
 * writer that puts those bytes in a file.
 */
#include "core/display/cairo_output.h"

#include <fstream>

namespace troka::display {

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Status writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Checked after close so that a failure while flushing the buffered bytes also counts as an
  // error.
  if (!file) return makeError(ErrorCode::kUnavailable, "cannot write " + path);
  return Status::Ok();
}

}  // namespace troka::display
