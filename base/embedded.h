#pragma once
// Files compiled into the program by tools/embed (the page's files, locale tables, fonts).
// Each set is reached through the function its generated header declares.

#include <span>
#include <string>
#include <string_view>

namespace troka {

struct EmbeddedFile {
  std::string_view path;  // relative, with '/' separators: "index.html", "vendor/morphdom.js"
  std::string_view data;  // gzip stream when `gzipped`, else the file itself
  bool gzipped;
};

// Finds `path` in `files`; nullptr when absent.
const EmbeddedFile* findEmbedded(std::span<const EmbeddedFile> files, std::string_view path);

// The file's bytes, inflated when stored gzipped ("" when the stream is corrupt).
std::string embeddedContent(const EmbeddedFile& file);

}  // namespace troka
