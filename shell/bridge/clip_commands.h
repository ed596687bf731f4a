#pragma once
// The eleven commands the film room calls: find ffmpeg, cut and join clips, pick and manage the
// files. Every command but the two pickers runs to completion (ffmpeg included) before it
// answers; none keeps state between calls. The temporary text files of an export are named after
// the process id, which is safe because the core never runs two exports at once.

#include <optional>
#include <string>

#include "base/result.h"
#include "shell/bridge/bridge_settings.h"
#include "shell/bridge/command_table.h"

namespace troka::shell {

// The native open-file and choose-folder dialogs. Each answers the chosen path, or nullopt when
// the user cancels.
class FilePickers {
 public:
  virtual ~FilePickers() = default;
  virtual Result<std::optional<std::string>> pickVideo() = 0;
  virtual Result<std::optional<std::string>> pickDirectory() = 0;
  // Where to save a file, the dialog opened on `suggestedName`; nullopt when closed.
  virtual Result<std::optional<std::string>> pickSavePath(const std::string& suggestedName) = 0;
};

// Registers troka_ffmpeg_path, troka_can_burn_text, troka_clips_dir, troka_path_exists,
// troka_pick_video, troka_pick_dir, troka_export_clip, troka_concat_clips, troka_read_clip_b64,
// troka_remove_file and troka_reveal. `pickers` may be null (no window): the pickers then answer
// an error. `pickers` must outlive the table.
void registerClipCommands(CommandTable& table, BridgeSettings settings, FilePickers* pickers);

}  // namespace troka::shell
