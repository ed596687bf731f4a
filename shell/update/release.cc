/*
 * Parses semantic versions into three numbers plus pre-release text and orders them by precedence.
 * It also builds the texts and percentages the update flow shows. UpdateProgress keeps an atomic
 * byte count and the last percent reported, so chunk callbacks on the download thread can be read
 * from another thread.
 */
#include "shell/update/release.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/strings.h"

namespace troka::shell {
namespace {

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool parseNumber(const std::string& s, std::uint64_t& out) {
  // Leading zeros are refused, and at most 19 digits keep the value under 2^64, so stoull never
  // overflows.
  if (!allDigits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 19) return false;
  out = std::stoull(s);
  return true;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and the empty part then fails validation.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string::size_type from = 0;
  for (;;) {
    const auto at = s.find(sep, from);
    parts.push_back(s.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

bool identifierChars(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

}  // namespace

std::optional<Semver> parseSemver(const std::string& input) {
  std::string text = trim(input);
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
  // Build metadata is cut first, so a dash inside it, as in "1.0.0+build-5", is not read as a
  // pre-release.
  if (const auto plus = text.find('+'); plus != std::string::npos) {
    for (const auto& id : split(text.substr(plus + 1), '.')) {
      if (!identifierChars(id)) return std::nullopt;
    }
    text.erase(plus);
  }
  Semver v;
  // The first remaining dash starts the pre-release: "2.0.0-rc.1" keeps "rc.1", while "1.2.3-"
  // leaves an empty identifier and fails.
  if (const auto dash = text.find('-'); dash != std::string::npos) {
    v.prerelease = text.substr(dash + 1);
    for (const auto& id : split(v.prerelease, '.')) {
      if (!identifierChars(id) || (allDigits(id) && id.size() > 1 && id[0] == '0')) {
        return std::nullopt;
      }
    }
    text.erase(dash);
  }
  const auto numbers = split(text, '.');
  if (numbers.size() != 3 || !parseNumber(numbers[0], v.major) ||
      !parseNumber(numbers[1], v.minor) || !parseNumber(numbers[2], v.patch)) {
    return std::nullopt;
  }
  return v;
}

int compareSemver(const Semver& a, const Semver& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.prerelease == b.prerelease) return 0;
  // When the numbers are equal, a release outranks any pre-release of it.
  if (a.prerelease.empty()) return 1;
  if (b.prerelease.empty()) return -1;
  const auto left = split(a.prerelease, '.');
  const auto right = split(b.prerelease, '.');
  // Example: "rc.10" against "rc.9": "rc" ties, then "10" is longer and wins. "alpha.beta" beats
  // "alpha.1" because text outranks a number, and text compares by byte value.
  for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
    const bool ln = allDigits(left[i]), rn = allDigits(right[i]);
    if (ln && rn) {
      // Equal-length digit strings without leading zeros compare like their numbers.
      if (left[i].size() != right[i].size()) return left[i].size() < right[i].size() ? -1 : 1;
      if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    } else if (ln != rn) {
      return ln ? -1 : 1;  // numeric identifiers sort before alphanumeric ones
    } else if (left[i] != right[i]) {
      return left[i] < right[i] ? -1 : 1;
    }
  }
  // When every shared identifier ties, the longer list wins, so "alpha.1" comes after "alpha".
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

bool isNewerVersion(const std::string& offered, const std::string& current) {
  const auto o = parseSemver(offered);
  const auto c = parseSemver(current);
  return o && c && compareSemver(*o, *c) > 0;
}

std::string displayVersion(const std::string& version) {
  std::string out;
  for (char ch : version) {
    const bool kept = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+';
    if (!kept) continue;
    out += ch;
    // Stops at 32 kept characters; skipped characters do not count toward the limit.
    if (out.size() == 32) break;
  }
  return out;
}

std::string offerText(const std::string& version, const std::string& notes) {
  std::string body = trim(notes);
  if (body.empty()) body = "Améliorations et corrections.";
  return "Une nouvelle version de TROKA (" + version + ") est disponible.\n\n" + body +
         "\n\nInstaller maintenant ? L'application redémarrera.";
}

std::string updateFailureText(const std::string& error, const std::string& webAddress) {
  return "La mise à jour n'a pas pu être installée.\n\n" + error +
         "\n\nRéessaie plus tard ou télécharge la dernière version sur " + webAddress + ".";
}

int percentOf(std::uint64_t done, std::uint64_t total) {
  // 128-bit arithmetic: exact where a saturated 64-bit product would understate the percent.
  const unsigned __int128 percent = static_cast<unsigned __int128>(done) * 100 / total;
  return static_cast<int>(std::min<unsigned __int128>(percent, 100));
}

std::optional<int> UpdateProgress::onChunk(std::uint64_t length,
                                           std::optional<std::uint64_t> total) {
  // fetch_add returns the previous count, so the chunk is added again to get the new total.
  const std::uint64_t done = downloaded_.fetch_add(length) + length;
  if (!total || *total == 0) return std::nullopt;
  const int percent = percentOf(done, *total);
  // lastPercent_ starts at -1, so the first known percent, even 0, is reported; a repeat of the
  // last percent is not.
  if (lastPercent_.exchange(percent) == percent) return std::nullopt;
  return percent;
}

}  // namespace troka::shell
