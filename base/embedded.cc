/*
 * Looks up files compiled into the program by path and returns their bytes, inflating the
 * gzip-stored ones with zlib.
 */
#include "base/embedded.h"

#include <zlib.h>

namespace troka {

// A linear scan that returns the first entry whose path matches exactly.
const EmbeddedFile* findEmbedded(std::span<const EmbeddedFile> files, std::string_view path) {
  for (const EmbeddedFile& f : files) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

std::string embeddedContent(const EmbeddedFile& file) {
  if (!file.gzipped) return std::string(file.data);
  z_stream zs{};
  // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a raw zlib stream.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return {};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data.data()));
  zs.avail_in = static_cast<uInt>(file.data.size());
  std::string out;
  char buffer[64 * 1024];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
  }
  inflateEnd(&zs);
  // Only a stream that reaches its end counts. A truncated or damaged one ends the loop with
  // another code and yields "".
  return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace troka
