/*
 * Writes each message as a level letter, a bracketed tag and the text, in one fwrite to stderr
 * under a mutex so that lines from several threads do not interleave. The atomic quiet flag
 * suppresses info lines only.
 */
#include "base/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace troka::log {
namespace {

std::atomic<bool> gQuiet{false};
std::mutex gMutex;

void write(const char* level, std::string_view tag, std::string_view message) {
  std::string line;
  line.reserve(tag.size() + message.size() + 16);
  line += level;
  line += " [";
  line += tag;
  line += "] ";
  line += message;
  line += '\n';
  // The line is built before locking, so the lock covers only the write.
  std::lock_guard lock(gMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void info(std::string_view tag, std::string_view message) {
  if (!gQuiet) write("I", tag, message);
}
void warn(std::string_view tag, std::string_view message) { write("W", tag, message); }
void error(std::string_view tag, std::string_view message) { write("E", tag, message); }
void setQuiet(bool quiet) { gQuiet = quiet; }

}  // namespace troka::log
