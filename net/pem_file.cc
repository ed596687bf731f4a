/*
 * Reads a PEM file whole into a string, up to 1 MiB. Existence and file type are checked first, so
 * each failure gets its own kInvalidArgument message.
 */
#include "net/pem_file.h"

#include <filesystem>
#include <fstream>

namespace troka::net {

Result<std::string> readPemFile(const std::string& path) {
  constexpr std::size_t kLimit = 1u << 20;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status))
    return makeError(ErrorCode::kInvalidArgument, "fichier introuvable");
  if (!std::filesystem::is_regular_file(status))
    return makeError(ErrorCode::kInvalidArgument, "ce n'est pas un fichier");
  std::ifstream in(path, std::ios::binary);
  if (!in) return makeError(ErrorCode::kInvalidArgument, "lecture refusée");
  // Asks for one byte more than the limit, so an oversized file is caught without reading all of
  // it.
  std::string text(kLimit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short read hits end of file and sets failbit but not badbit, so only bad() counts as an
  // error. gcount() then gives the bytes actually read.
  if (in.bad()) return makeError(ErrorCode::kInvalidArgument, "lecture impossible");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLimit) return makeError(ErrorCode::kInvalidArgument, "fichier de plus de 1 Mio");
  return text;
}

}  // namespace troka::net
