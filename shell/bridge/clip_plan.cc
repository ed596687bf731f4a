/*
 * Turns one clip request into the exact ffmpeg argument list, and builds the concat list and the
 * fixed report texts. buildClipPlan adds network input options for remote sources, then a black
 * lead-in with a centred title card and a caption, each drawn with drawtext from a temporary text
 * file. It then adds the seek and length options and a fixed H.264/AAC encoding. The card and
 * caption texts are written through the caller's callback while the list is built, and only files
 * whose write succeeded are listed in tempFiles for the caller to delete. The lookup tables are
 * function-local statics, and no function keeps state between calls.
 */
#include "shell/bridge/clip_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/strings.h"
#include "shell/bridge/command_table.h"

namespace troka::shell {

// The three text fields that every clip needs fall back to an empty string, and every other field
// stays nullopt when the argument is absent, so later checks and defaults can tell "not given"
// apart.
ClipRequest clipRequestFromJson(const Json& args) {
  ClipRequest r;
  r.src = textArg(args, "src").value_or("");
  r.start = numberArg(args, "start");
  r.duration = numberArg(args, "duration");
  r.outDir = textArg(args, "outDir").value_or("");
  r.filename = textArg(args, "filename").value_or("");
  r.card = textArg(args, "card");
  r.cardSec = numberArg(args, "cardSec");
  r.note = textArg(args, "note");
  r.notePos = textArg(args, "notePos");
  r.noteSizeKey = textArg(args, "noteSizeKey");
  r.noteColorKey = textArg(args, "noteColorKey");
  r.noteBg = boolArg(args, "noteBg");
  return r;
}

bool isRemoteSource(const std::string& src) {
  return src.starts_with("http://") || src.starts_with("https://");
}

Status checkDuration(const std::optional<double>& duration) {
  // NaN and infinity fail isfinite, and zero is refused along with negative values, so 0.001 is
  // the smallest kind of duration that passes.
  if (!duration || !std::isfinite(*duration) || *duration <= 0) {
    return makeError(ErrorCode::kInvalidArgument, "durée invalide");
  }
  return Status::Ok();
}

Status checkPlainFileName(const std::string& filename) {
  if (filename.empty() || filename == "." || filename == ".." ||
      filename.find('/') != std::string::npos || filename.find('\0') != std::string::npos) {
    return makeError(ErrorCode::kInvalidArgument, "nom de fichier invalide : " + filename);
  }
  return Status::Ok();
}

double clampCardSeconds(const std::optional<double>& cardSec) {
  const double c = cardSec.value_or(0.0);
  // NaN is turned to 0 before clamping, because std::clamp would pass NaN straight through: every
  // comparison with it is false.
  if (!std::isfinite(c)) return 0.0;
  return std::clamp(c, 0.0, 15.0);
}

bool cardActive(const ClipRequest& request) {
  // The card needs both a length above 0.05 s (0.04 gives no card) and text that is not blank once
  // trimmed.
  return clampCardSeconds(request.cardSec) > 0.05 && !trim(request.card.value_or("")).empty();
}

std::string captionColour(const std::optional<std::string>& key) {
  static const std::map<std::string, std::string> kColours = {
      {"white", "#ffffff"}, {"black", "#000000"},   {"sky", "#38bdf8"},
      {"red", "#ef4444"},   {"emerald", "#10b981"}, {"yellow", "#facc15"}};
  // An absent key and an unknown key both end at end() and get white; the keys are case-sensitive,
  // so "Red" is unknown.
  auto it = key ? kColours.find(*key) : kColours.end();
  return it == kColours.end() ? "#ffffff" : it->second;
}

std::string captionFontSize(const std::optional<std::string>& key) {
  // These are drawtext expressions relative to the frame height h; for example, "l" on
  // 120-pixel-high frames gives text 7.5 pixels high.
  static const std::map<std::string, std::string> kSizes = {
      {"s", "h/32"}, {"m", "h/24"}, {"l", "h/16"}, {"xl", "h/11"}};
  auto it = key ? kSizes.find(*key) : kSizes.end();
  return it == kSizes.end() ? "h/24" : it->second;
}

std::string captionY(const std::optional<std::string>& key) {
  // The centre expression subtracts text_h so the text's middle, not its top, sits at half height.
  static const std::map<std::string, std::string> kPositions = {
      {"top", "h*0.07"}, {"center", "(h-text_h)/2"}, {"bottom", "h-text_h-h*0.08"}};
  auto it = key ? kPositions.find(*key) : kPositions.end();
  return it == kPositions.end() ? "h-text_h-h*0.08" : it->second;
}

// The result goes inside '…' in a drawtext option. There ':' would split the options, so it is
// escaped, and Windows backslashes are turned into forward slashes: "C:\Users\f.txt" becomes
// "C\:/Users/f.txt".
std::string filterPath(const std::string& path) {
  std::string out;
  out.reserve(path.size() + 8);
  for (char ch : path) {
    if (ch == '\\') {
      out += '/';
    } else if (ch == ':') {
      out += "\\:";
    } else if (ch == '\'') {
      // Inside '…' nothing can be escaped: leave the quotes, add an escaped quote, go back in.
      out += "'\\\\\\''";
    } else {
      out += ch;
    }
  }
  return out;
}

// std::to_chars ignores the locale, so the decimal point is always '.'; if the buffer were too
// small, "0" is returned instead.
std::string formatFixed(double value, int decimals) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

namespace {

// An empty folder gives the bare name, and a folder that already ends in '/' gets no second slash.
std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// For example, outDir "/out", kind "card" and pid 4242 give "/out/.troka-card-4242.txt".
std::string tempTextPath(const std::string& outDir, const char* kind, std::int64_t pid) {
  return joinPath(outDir, std::string(".troka-") + kind + "-" + std::to_string(pid) + ".txt");
}

}  // namespace

ClipPlan buildClipPlan(const ClipRequest& request, const std::optional<std::string>& font,
                       std::int64_t processId, const WriteText& write) {
  ClipPlan plan;
  plan.outputPath = joinPath(request.outDir, request.filename);
  auto& a = plan.args;
  // These options come first; -y lets ffmpeg overwrite an existing output file without asking.
  a = {"-hide_banner", "-loglevel", "error", "-y"};
  // The protocol whitelist and reconnect options are input options, so they must come before "-i";
  // local files get none of them.
  if (isRemoteSource(request.src)) {
    a.insert(a.end(), {"-protocol_whitelist", "file,http,https,tcp,tls,crypto", "-reconnect", "1",
                       "-reconnect_streamed", "1", "-reconnect_delay_max", "5"});
  }

  std::vector<std::string> filters;
  // The clamped length is computed even without a font, but it only takes effect when withCard is
  // true.
  const double c = clampCardSeconds(request.cardSec);
  // With no font, neither the card nor the caption is drawn, and no temporary file is written.
  const bool withCard = font.has_value() && cardActive(request);
  if (font) {
    const std::string fontPath = filterPath(*font);
    if (withCard) {
      // tpad adds c seconds of black frames before the first frame of the source. Because -t
      // limits the output, the lead-in counts toward the requested duration: 3 s of card plus 6 s
      // of match make 9 s.
      filters.push_back("tpad=start_duration=" + formatFixed(c, 2) + ":start_mode=add:color=black");
      const std::string cardFile = tempTextPath(request.outDir, "card", processId);
      // If the card write fails, only its drawtext is dropped: the black tpad lead-in stays, and
      // so does the caption's delayed start.
      if (write(cardFile, trim(*request.card))) {
        // The card's enable='lt(t,c)' shows it only while the black lead-in plays.
        filters.push_back("drawtext=fontfile='" + fontPath + "':textfile='" + filterPath(cardFile) +
                          "':fontcolor=white:fontsize=h/12:x=(w-text_w)/2:y=(h-text_h)/2"
                          ":line_spacing=12:enable='lt(t," +
                          formatFixed(c, 2) + ")'");
        // A file is listed for deletion only after it was written.
        plan.tempFiles.push_back(cardFile);
      }
    }
    const std::string note = trim(request.note.value_or(""));
    if (!note.empty()) {
      const std::string noteFile = tempTextPath(request.outDir, "note", processId);
      if (write(noteFile, note)) {
        // The box is drawn when noteBg is absent or true; only an explicit false removes it.
        const bool box = request.noteBg != std::optional<bool>(false);
        filters.push_back("drawtext=fontfile='" + fontPath + "':textfile='" + filterPath(noteFile) +
                          "':fontcolor=" + captionColour(request.noteColorKey) +
                          ":fontsize=" + captionFontSize(request.noteSizeKey) +
                          ":x=(w-text_w)/2:y=" + captionY(request.notePos) + ":line_spacing=8" +
                          (box ? ":box=1:boxcolor=black@0.55:boxborderw=14" : "") +
                          (withCard ? ":enable='gte(t," + formatFixed(c, 2) + ")'" : ""));
        plan.tempFiles.push_back(noteFile);
      }
    }
  }

  // "-ss" before "-i" seeks in the input, and a negative start becomes "0.000". "-t" after "-i"
  // limits the output. An absent duration would write "0.000", so checkDuration is meant to run
  // before this.
  a.insert(a.end(), {"-ss", formatFixed(std::max(request.start.value_or(0.0), 0.0), 3), "-i",
                     request.src, "-t", formatFixed(request.duration.value_or(0.0), 3)});
  if (!filters.empty()) {
    std::string joined;
    // All filters form one comma-separated chain, applied in the order they were pushed: the tpad
    // lead-in, then the card, then the caption.
    for (const auto& f : filters) joined += (joined.empty() ? "" : ",") + f;
    a.insert(a.end(), {"-vf", joined});
    // A card always pushes tpad, so withCard implies that filters is not empty. The audio is then
    // delayed by the same lead-in, in whole milliseconds truncated toward zero, once for each of
    // two channels: 2.5 s gives "adelay=2500|2500".
    if (withCard) {
      const std::string ms = std::to_string(static_cast<std::int64_t>(c * 1000));
      a.insert(a.end(), {"-af", "adelay=" + ms + "|" + ms});
    }
  }
  // The output path must be the last argument, after all the encoding options.
  a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p",
                     "-c:a", "aac", "-b:a", "128k", "-ar", "48000", "-ac", "2", "-movflags",
                     "+faststart", plan.outputPath});
  return plan;
}

Result<std::string> buildConcatList(const std::vector<std::string>& parts,
                                    const std::function<bool(const std::string&)>& exists) {
  std::string list;
  // The first bad part returns its error at once, so no partial list is ever returned.
  for (const auto& part : parts) {
    // Each line of the list is one entry, so a line break inside a path could add entries of its
    // own; this check runs before `exists` is asked.
    if (part.find_first_of("\r\n") != std::string::npos) {
      return makeError(ErrorCode::kInvalidArgument, "chemin d'extrait invalide : " + part);
    }
    if (!exists(part)) return makeError(ErrorCode::kNotFound, "extrait introuvable : " + part);
    list += "file '";
    for (char ch : part) {
      if (ch == '\'') {
        // Inside the list's quotes a quote cannot be escaped, so it is closed, written as \', and
        // reopened: "l'écran" becomes "l'\''écran".
        list += "'\\''";
      } else {
        list += ch;
      }
    }
    list += "'\n";
  }
  return list;
}

std::vector<std::string> concatArgs(const std::string& listPath, const std::string& outputPath) {
  // "-safe 0" lets the list name absolute paths, which the concat demuxer refuses by default; "-c
  // copy" joins the streams without re-encoding them.
  return {"-hide_banner", "-loglevel", "error", "-y",   "-f",        "concat",     "-safe",   "0",
          "-i",           listPath,    "-c",    "copy", "-movflags", "+faststart", outputPath};
}

std::string failureText(const std::optional<int>& exitCode) {
  // An exit code gives "Some(n)" and a missing code gives "None", so a code of 1 reads "ffmpeg a
  // échoué (code Some(1))".
  return "ffmpeg a échoué (code " +
         (exitCode ? "Some(" + std::to_string(*exitCode) + ")" : std::string("None")) + ")";
}

std::optional<std::string> clipSizeError(std::uint64_t bytes) {
  // The limit is inclusive: exactly kMaxClipBytes passes.
  if (bytes <= kMaxClipBytes) return std::nullopt;
  // The size is divided in whole MiB and truncated, so 62914561 bytes still reads "60 Mo".
  return "extrait trop lourd (" + std::to_string(bytes / 1048576) + " Mo, maximum 60 Mo)";
}

}  // namespace troka::shell
