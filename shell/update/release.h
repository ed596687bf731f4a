#pragma once
// The pure rules of the update flow: which release is newer, how its version is shown, the texts
// of the offer and failure dialogs, and the progress arithmetic. No I/O, no clock.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace troka::shell {

// A semantic version "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]" ("v" prefix accepted).
struct Semver {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string prerelease;  // dot-separated identifiers; empty for a release
};

// Parses `text`; nullopt when it is not a semantic version.
std::optional<Semver> parseSemver(const std::string& text);

// Orders by precedence: numbers, then a pre-release before its release, identifiers compared
// numerically when both are numbers, else as text; build metadata ignored. <0, 0 or >0.
int compareSemver(const Semver& a, const Semver& b);

// Whether `offered` is a newer version than `current`. False when either does not parse, so a
// malformed feed never offers anything.
bool isNewerVersion(const std::string& offered, const std::string& current);

// The version as the overlay shows it: only ASCII letters, digits, ".", "-" and "+" are kept, in
// order, and at most 32 of them.
std::string displayVersion(const std::string& version);

// The offer dialog's text; blank notes become "Améliorations et corrections.".
std::string offerText(const std::string& version, const std::string& notes);

// The failure dialog's text around the updater's own error text.
std::string updateFailureText(const std::string& error, const std::string& webAddress);

// Download progress shared between the download's thread and the task that shows it. Every
// member is safe from any thread.
class UpdateProgress {
 public:
  // Counts a received chunk. When `total` is known and not zero, returns the whole percent to
  // show if it differs from the last one shown (so the overlay moves at most once per percent);
  // otherwise nullopt. Percent = downloaded × 100 ÷ total in integers, capped at 100.
  std::optional<int> onChunk(std::uint64_t length, std::optional<std::uint64_t> total);

  std::uint64_t downloaded() const { return downloaded_.load(); }

 private:
  std::atomic<std::uint64_t> downloaded_{0};
  std::atomic<std::int64_t> lastPercent_{-1};
};

// The percent of `done` over `total` as UpdateProgress computes it (total > 0).
int percentOf(std::uint64_t done, std::uint64_t total);

}  // namespace troka::shell
