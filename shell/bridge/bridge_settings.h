#pragma once
// Where the command bridge looks for ffmpeg, fonts and the user's folders. Defaults come from the
// environment and the build; tests replace any field.

#include <optional>
#include <string>
#include <vector>

namespace troka::shell {

struct BridgeSettings {
  // Searched first, like `which ffmpeg` (the PATH variable's value).
  std::string searchPath;
  // Then these, in order; "~/bin/ffmpeg" and "~/.local/bin/ffmpeg" follow when `home` is known.
  std::vector<std::string> ffmpegCandidates = {"/opt/homebrew/bin/ffmpeg", "/usr/local/bin/ffmpeg",
                                               "/usr/bin/ffmpeg", "/opt/local/bin/ffmpeg"};
  // Font files for title cards and captions; the first that exists is used.
  std::vector<std::string> fontFiles = {
      "/System/Library/Fonts/Helvetica.ttc", "/System/Library/Fonts/Supplemental/Arial.ttf",
      "/Library/Fonts/Arial.ttf", "/System/Library/Fonts/SFNS.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  std::string home;  // empty when unknown
  // Opens a path in the file browser or its default application.
  std::string launcher = "/usr/bin/xdg-open";
};

// The defaults, with `searchPath` and `home` read from PATH and HOME.
BridgeSettings bridgeSettingsFromEnvironment();

// The ffmpeg to run, looked for afresh: an executable "ffmpeg" in a folder of `searchPath`, then
// the first existing candidate. Absent when there is none.
std::optional<std::string> findFfmpeg(const BridgeSettings& settings);

// The first font file of the settings that exists.
std::optional<std::string> findFont(const BridgeSettings& settings);

}  // namespace troka::shell
