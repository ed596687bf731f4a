/*
 * Registers the clip commands of the bridge: locating ffmpeg, testing whether text can be burnt
 * in, picking files, exporting and joining clips, reading a clip as base64, and removing or
 * revealing files. The settings are moved into one shared const copy that every command captures.
 * The export commands validate their arguments, write their temporary files, and then call
 * runFfmpeg, which deletes those files whatever the outcome. Failures come back as Result errors
 * carrying messages for the user.
 */
#include "shell/bridge/clip_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "base/log.h"
#include "shell/bridge/clip_plan.h"
#include "shell/bridge/process.h"

namespace troka::shell {
namespace fs = std::filesystem;
namespace {

Error systemError(const std::error_code& ec) {
  return makeError(ErrorCode::kInternal, ec.message());
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

Status createFolder(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return systemError(ec);
  return Status::Ok();
}

bool writeTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // The stream state after close reflects failures both to open and to write.
  return static_cast<bool>(out);
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

Error ffmpegNotFound() { return makeError(ErrorCode::kNotFound, "ffmpeg introuvable"); }

// Runs ffmpeg to its end and turns its outcome into the bridge's answer.
Result<Json> runFfmpeg(const std::string& ffmpeg, const std::vector<std::string>& args,
                       const std::vector<std::string>& tempFiles, const std::string& output) {
  auto exit = runProcess(ffmpeg, args);
  // The temporary files are removed before the outcome is checked, so neither a failed start nor a
  // failed run leaves them behind.
  for (const auto& file : tempFiles) removeQuietly(file);
  if (!exit.ok()) {
    return makeError(ErrorCode::kUnavailable,
                     "ffmpeg n'a pas pu démarrer : " + exit.error().message);
  }
  if (!exit->succeeded()) {
    log::warn("bridge", failureText(exit->exitCode));
    return makeError(ErrorCode::kInternal, failureText(exit->exitCode));
  }
  // On success the answer is the output path.
  return Json(output);
}

Result<Json> exportClip(const BridgeSettings& settings, const Json& args) {
  const auto ffmpeg = findFfmpeg(settings);
  if (!ffmpeg) return ffmpegNotFound();
  const ClipRequest request = clipRequestFromJson(args);
  // Remote sources are not checked on the local filesystem.
  if (!isRemoteSource(request.src) && !pathExists(request.src)) {
    return makeError(ErrorCode::kNotFound, "fichier source introuvable : " + request.src);
  }
  if (auto s = checkDuration(request.duration); !s.ok()) return s.error();
  if (auto s = checkPlainFileName(request.filename); !s.ok()) return s.error();
  if (auto s = createFolder(request.outDir); !s.ok()) return s.error();

  // The plan decides which temporary files to write through writeTextFile. runFfmpeg removes every
  // file listed in plan.tempFiles.
  const ClipPlan plan = buildClipPlan(request, findFont(settings), getpid(), writeTextFile);
  return runFfmpeg(*ffmpeg, plan.args, plan.tempFiles, plan.outputPath);
}

Result<Json> concatClips(const BridgeSettings& settings, const Json& args) {
  const auto ffmpeg = findFfmpeg(settings);
  if (!ffmpeg) return ffmpegNotFound();
  std::vector<std::string> parts;
  if (auto it = args.find("parts"); it != args.end() && it->is_array()) {
    for (const auto& part : *it) {
      // Parts that are not strings are dropped silently, so an array holding none yields the
      // "nothing to join" error.
      if (part.is_string()) parts.push_back(part.get<std::string>());
    }
  }
  if (parts.empty()) return makeError(ErrorCode::kInvalidArgument, "aucun extrait à recoller");
  const std::string outDir = textArg(args, "outDir").value_or("");
  const std::string filename = textArg(args, "filename").value_or("");
  if (auto s = checkPlainFileName(filename); !s.ok()) return s.error();
  if (auto s = createFolder(outDir); !s.ok()) return s.error();

  auto list = buildConcatList(parts, pathExists);
  if (!list.ok()) return list.error();
  // The list file has a fixed name inside outDir. This relies on BridgeRunner running one command
  // at a time.
  const std::string listPath = (fs::path(outDir) / ".troka-concat.txt").string();
  {
    std::ofstream out(listPath, std::ios::binary | std::ios::trunc);
    out << *list;
    out.close();
    if (!out) return makeError(ErrorCode::kInternal, std::strerror(errno));
  }
  const std::string output = (fs::path(outDir) / filename).string();
  return runFfmpeg(*ffmpeg, concatArgs(listPath, output), {listPath}, output);
}

Result<Json> readClipBase64(const Json& args) {
  const std::string path = textArg(args, "path").value_or("");
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return systemError(ec);
  // The size is checked before the whole file is loaded into memory.
  if (auto tooLarge = clipSizeError(size)) {
    return makeError(ErrorCode::kResourceExhausted, *tooLarge);
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A short read leaves the stream failed and is reported as an error.
  if (!in) return makeError(ErrorCode::kInternal, std::strerror(errno));
  return Json(base64Encode(bytes));
}

bool canBurnText(const BridgeSettings& settings) {
  const auto ffmpeg = findFfmpeg(settings);
  // Burning text needs both an ffmpeg and an existing font. It then needs the drawtext filter to
  // appear in ffmpeg's "-filters" listing.
  if (!ffmpeg || !findFont(settings)) return false;
  auto exit = runProcess(*ffmpeg, {"-hide_banner", "-filters"}, /*captureOutput=*/true);
  return exit.ok() && exit->output.find("drawtext") != std::string::npos;
}

Json optionalPath(const std::optional<std::string>& path) {
  return path ? Json(*path) : Json(nullptr);
}

}  // namespace

void registerClipCommands(CommandTable& table, BridgeSettings settings, FilePickers* pickers) {
  auto shared = std::make_shared<const BridgeSettings>(std::move(settings));
  table.add("troka_ffmpeg_path",
            [shared](const Json&) -> Result<Json> { return optionalPath(findFfmpeg(*shared)); });
  table.add("troka_can_burn_text",
            [shared](const Json&) -> Result<Json> { return Json(canBurnText(*shared)); });
  table.add("troka_clips_dir", [shared](const Json&) -> Result<Json> {
    // Without a home folder, the clips folder is created under the current folder. Creation errors
    // are ignored, and the path is returned anyway.
    const fs::path base =
        shared->home.empty() ? fs::path(".") : fs::path(shared->home) / "Downloads";
    const fs::path dir = base / "TROKA-clips";
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return Json(dir.string());
  });
  table.add("troka_path_exists", [](const Json& args) -> Result<Json> {
    return Json(pathExists(textArg(args, "path").value_or("")));
  });
  table.add("troka_pick_video", [pickers](const Json&) -> Result<Json> {
    // Without pickers, the picker commands fail with kUnavailable instead of trying to open a
    // dialog.
    if (!pickers)
      return makeError(ErrorCode::kUnavailable, "aucune fenêtre pour choisir un fichier");
    auto chosen = pickers->pickVideo();
    if (!chosen.ok()) return chosen.error();
    // A pick that yields no path is answered with JSON null.
    return optionalPath(*chosen);
  });
  table.add("troka_pick_dir", [pickers](const Json&) -> Result<Json> {
    if (!pickers)
      return makeError(ErrorCode::kUnavailable, "aucune fenêtre pour choisir un dossier");
    auto chosen = pickers->pickDirectory();
    if (!chosen.ok()) return chosen.error();
    return optionalPath(*chosen);
  });
  table.add("troka_export_clip", [shared](const Json& args) { return exportClip(*shared, args); });
  table.add("troka_concat_clips",
            [shared](const Json& args) { return concatClips(*shared, args); });
  table.add("troka_read_clip_b64", [](const Json& args) { return readClipBase64(args); });
  table.add("troka_remove_file", [](const Json& args) -> Result<Json> {
    std::error_code ec;
    // fs::remove returns false without an error when nothing was there. That case is turned into a
    // "no such file" error so the caller sees it as a failure.
    if (!fs::remove(textArg(args, "path").value_or(""), ec) && !ec) {
      ec = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (ec) return systemError(ec);
    return Json(nullptr);
  });
  table.add("troka_reveal", [shared](const Json& args) -> Result<Json> {
    // An absolute path never starts with "-", so the launcher cannot take it for an option.
    std::error_code ec;
    const fs::path path = fs::absolute(textArg(args, "path").value_or(""), ec);
    if (ec) return systemError(ec);
    // The path is passed as a single argument to the launcher. A failed exit is reported with its
    // code, or -1 when there is no code.
    auto exit = runProcess(shared->launcher, {path.string()});
    if (!exit.ok()) return exit.error();
    if (!exit->succeeded()) {
      return makeError(ErrorCode::kInternal, "le lanceur a échoué (code " +
                                                 std::to_string(exit->exitCode.value_or(-1)) + ")");
    }
    return Json(nullptr);
  });
}

}  // namespace troka::shell
