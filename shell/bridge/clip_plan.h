#pragma once
// The pure half of clip export: from a clip request to the exact ffmpeg argument list, the
// concat list text, and the checks and texts that need no process or disk. clip_commands.cc does
// the I/O around it. Nothing here reads the clock, the environment or the file system, except
// through the callbacks a caller passes in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace troka::shell {

// One clip to cut, as the film room asks for it. Optional fields are absent when not given.
struct ClipRequest {
  std::string src;
  std::optional<double> start;     // seconds into the source
  std::optional<double> duration;  // seconds of output, title card included
  std::string outDir;
  std::string filename;
  std::optional<std::string> card;  // title card text, burned on a black lead-in
  std::optional<double> cardSec;    // lead-in length, clamped to [0, 15]
  std::optional<std::string> note;  // caption burned over the picture
  std::optional<std::string> notePos;
  std::optional<std::string> noteSizeKey;
  std::optional<std::string> noteColorKey;
  std::optional<bool> noteBg;
};

ClipRequest clipRequestFromJson(const Json& args);

// Whether `src` is read over the network ("http://", "https://") rather than from a file.
bool isRemoteSource(const std::string& src);

// "durée invalide" unless the duration is a finite number above 0.
Status checkDuration(const std::optional<double>& duration);

// Refuses a file name that would leave its folder: empty, ".", "..", or containing "/" or a NUL.
Status checkPlainFileName(const std::string& filename);

// The title card's length once clamped to [0, 15] seconds (absent counts as 0), and whether the
// card shows at all: longer than 0.05 s and with text left after trimming.
double clampCardSeconds(const std::optional<double>& cardSec);
bool cardActive(const ClipRequest& request);

// Caption tables; unknown keys fall back as the film room expects.
std::string captionColour(const std::optional<std::string>& key);    // "#ffffff" unless known
std::string captionFontSize(const std::optional<std::string>& key);  // "h/24" unless known
std::string captionY(const std::optional<std::string>& key);         // the bottom line unless known

// A path as written inside a filter option: backslashes become "/", ":" is escaped, and a single
// quote closes the quoted text, is escaped, and reopens it.
std::string filterPath(const std::string& path);

// Fixed-point text independent of the process locale: formatFixed(3, 2) is "3.00".
std::string formatFixed(double value, int decimals);

// Writes a temporary text file; false when the write failed.
using WriteText = std::function<bool(const std::string& path, const std::string& text)>;

struct ClipPlan {
  std::vector<std::string> args;       // ffmpeg's arguments, program name excluded
  std::string outputPath;              // outDir joined with filename
  std::vector<std::string> tempFiles;  // written through `write`, to delete once ffmpeg ended
};

// Builds the argument list for one clip. `font` is the first font file found (none: no card and
// no caption). The temporary card and caption files go in outDir, named ".troka-<kind>-<pid>.txt",
// and are written through `write` as the list is built, so a failed write only drops its filter.
ClipPlan buildClipPlan(const ClipRequest& request, const std::optional<std::string>& font,
                       std::int64_t processId, const WriteText& write);

// The concat demuxer's list for `parts`, one "file '…'" line each with single quotes written as
// '\''. Errors: "extrait introuvable : PART" for a part `exists` denies, and a refusal of a part
// whose path holds a line break (it would add lines of its own to the list).
Result<std::string> buildConcatList(const std::vector<std::string>& parts,
                                    const std::function<bool(const std::string&)>& exists);

// ffmpeg's arguments for joining the parts listed in `listPath` into `outputPath` without
// re-encoding.
std::vector<std::string> concatArgs(const std::string& listPath, const std::string& outputPath);

// How an ended ffmpeg is reported: "ffmpeg a échoué (code Some(1))", or "(code None)" when a
// signal ended it.
std::string failureText(const std::optional<int>& exitCode);

// The largest clip `troka_read_clip_b64` returns, and the refusal of a larger one:
// "extrait trop lourd (60 Mo, maximum 60 Mo)" (sizes in whole MiB, truncated).
inline constexpr std::uint64_t kMaxClipBytes = 62914560;
std::optional<std::string> clipSizeError(std::uint64_t bytes);

}  // namespace troka::shell
