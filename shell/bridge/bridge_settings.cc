/*
 * Reads PATH and HOME into the settings, and finds ffmpeg or a font by probing the filesystem on
 * every call, so a tool installed later is still found. ffmpeg is looked for first in the PATH
 * folders, then in the fixed candidates, then under the home folder.
 */
#include "shell/bridge/bridge_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace troka::shell {
namespace {

bool exists(const std::string& path) {
  std::error_code ec;
  // An empty path is reported as absent, and filesystem errors count as "does not exist".
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

BridgeSettings bridgeSettingsFromEnvironment() {
  BridgeSettings settings;
  if (const char* path = std::getenv("PATH")) settings.searchPath = path;
  if (const char* home = std::getenv("HOME")) settings.home = home;
  return settings;
}

std::optional<std::string> findFfmpeg(const BridgeSettings& settings) {
  std::istringstream folders(settings.searchPath);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // Empty PATH segments, such as those from "::" or a trailing colon, are skipped rather than
    // read as the current folder.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/ffmpeg";
    std::error_code ec;
    // A PATH hit must be a regular file that this process may execute.
    if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  std::vector<std::string> candidates = settings.ffmpegCandidates;
  if (!settings.home.empty()) {
    candidates.push_back(settings.home + "/bin/ffmpeg");
    candidates.push_back(settings.home + "/.local/bin/ffmpeg");
  }
  for (const auto& candidate : candidates) {
    // Fallback candidates only need to exist.
    if (exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> findFont(const BridgeSettings& settings) {
  for (const auto& font : settings.fontFiles) {
    if (exists(font)) return font;
  }
  return std::nullopt;
}

}  // namespace troka::shell
