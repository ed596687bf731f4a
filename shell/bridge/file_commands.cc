/*
 * Registers the save command, which validates and decodes base64 data before anything else. It
 * then asks the picker for a destination, offering a cleaned file name, and writes the bytes to a
 * temporary sibling file renamed over the target. Bad arguments are refused before any dialog
 * opens, and a closed dialog answers {cancelled: true} rather than an error.
 */
#include "shell/bridge/file_commands.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/base64.h"

namespace troka::shell {
namespace {

// Only a file name: no folder parts, no control characters, not empty.
std::string plainName(std::string name) {
  // Both separators count: "../../BCV_vs_Pau.csv" keeps only "BCV_vs_Pau.csv".
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string out;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  if (out.empty() || out == "." || out == "..") out = "troka";
  return out.substr(0, 180);
}

Status writeWhole(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // The temporary file sits in the target's own folder, so the rename stays within one file
  // system; a missing folder fails already when it is opened.
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".troka-" + std::to_string(getpid()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      return makeError(ErrorCode::kFailedPrecondition, "écriture impossible dans " + target.parent_path().string());
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return makeError(ErrorCode::kFailedPrecondition, "impossible d'enregistrer " + path);
  }
  return Status::Ok();
}

}  // namespace

void registerFileCommands(CommandTable& table, FilePickers* pickers) {
  table.add("troka_save_file", [pickers](const Json& args) -> Result<Json> {
    const auto name = textArg(args, "name");
    const auto data = textArg(args, "data");
    if (!name || !data) return makeError(ErrorCode::kInvalidArgument, "fichier manquant");
    // Checked on the encoded text before decoding: 50 MiB is 52,428,800 bytes, and 52,428,800 / 3
    // * 4 + 4 = 69,905,068 characters, the base64 length of that many bytes.
    if (data->size() > kMaxSavedFileBytes / 3 * 4 + 4)
      return makeError(ErrorCode::kInvalidArgument, "fichier trop volumineux");
    const auto bytes = base64Decode(*data);
    if (!bytes) return makeError(ErrorCode::kInvalidArgument, "contenu illisible");
    if (!pickers) return makeError(ErrorCode::kFailedPrecondition, "aucune fenêtre pour choisir où enregistrer");
    const auto picked = pickers->pickSavePath(plainName(*name));
    if (!picked) return picked.error();
    if (!*picked) return Json{{"cancelled", true}};
    if (Status written = writeWhole(**picked, *bytes); !written) return written.error();
    return Json{{"path", **picked}};
  });
}

}  // namespace troka::shell
