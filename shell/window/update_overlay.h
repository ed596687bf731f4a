#pragma once
// The update overlay is drawn by the page client's hook "updateVeil" (a fixed client function);
// the shell only sends it these page-protocol commands, with no sequence number since they come
// from the shell, not from the core:
//   {"t":"cmd","name":"hook","args":{"name":"updateVeil","step":"show","version":"1.2.0"}}
//   {"t":"cmd","name":"hook","args":{"name":"updateVeil","step":"progress","percent":42}}
//   {"t":"cmd","name":"hook","args":{"name":"updateVeil","step":"final"}}
//   {"t":"cmd","name":"hook","args":{"name":"updateVeil","step":"remove"}}

#include <string>

namespace troka::shell {

enum class OverlayStep { kShow, kProgress, kFinal, kRemove };

std::string updateOverlayMessage(OverlayStep step, const std::string& version = "",
                                 int percent = 0);

}  // namespace troka::shell
