#include "cloud/local_club.h"

#include <cctype>
#include <string_view>

namespace troka::cloud {
namespace {

// The base letter of a Latin-1 letter written in UTF-8 as 0xC3 `second` (U+00C0 to U+00FF), or
// 0 for the signs among them (×, ÷) and the letters without one (Þ, þ).
char unaccented(unsigned char second) {
  if (second < 0x80 || second > 0xBF) return 0;
  if (second == 0xBF) return 'y';  // ÿ; its upper-case half is ß
  // Upper and lower case share one row of 32: À…ß, then à…þ.
  static constexpr std::string_view kBase = "aaaaaaaceeeeiiiidnooooo-ouuuuy-s";
  const char base = kBase[(second - 0x80u) % 32u];
  return base == '-' ? 0 : base;
}

}  // namespace

std::string clubIdFromName(const std::string& name) {
  std::string id;
  bool gap = false;
  for (std::size_t i = 0; i < name.size() && id.size() < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    char letter = 0;
    if (std::isalnum(c)) {
      letter = static_cast<char>(std::tolower(c));
    } else if (c == 0xC3 && i + 1 < name.size()) {
      letter = unaccented(static_cast<unsigned char>(name[++i]));
    }
    if (!letter) {
      gap = !id.empty();
      continue;
    }
    if (gap) id += '-';
    gap = false;
    id += letter;
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  if (!id.empty() && std::isdigit(static_cast<unsigned char>(id[0]))) id = "club-" + id;
  if (id.size() > 40) id.resize(40);
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.size() < 2 ? "club" : id;
}

bool isLoopbackAddress(const std::string& address) {
  std::string_view a = address;
  if (a.rfind("::ffff:", 0) == 0) a.remove_prefix(7);
  return a == "::1" || a.rfind("127.", 0) == 0;
}

}  // namespace troka::cloud
