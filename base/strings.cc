#include "base/strings.h"

namespace troka {

std::string trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kAsciiWhitespace);
  if (begin == std::string_view::npos) return "";
  const std::size_t end = text.find_last_not_of(kAsciiWhitespace);
  return std::string(text.substr(begin, end - begin + 1));
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace troka
