#pragma once
// The shell's command that saves a file the application made: the system's save dialog picks
// where, then the bytes are written there whole (a temporary file renamed into place).

#include "shell/bridge/clip_commands.h"
#include "shell/bridge/command_table.h"

namespace troka::shell {

// The largest file the command accepts, decoded.
inline constexpr std::size_t kMaxSavedFileBytes = 50u << 20;

// Registers troka_save_file {name, mime, data (base64)} → {path} once written, or {cancelled:
// true} when the dialog was closed. `pickers` may be null (no window): the command then answers an
// error.
void registerFileCommands(CommandTable& table, FilePickers* pickers);

}  // namespace troka::shell
