#pragma once
// TROKA's own self-updater. The feed is a JSON document:
//   {"version":"1.2.0","notes":"…","url":"https://…/troka-desktop-1.2.0","signature":"…"}
// where `signature` is the standard base64 of an Ed25519 signature, by the release key, of the
// version, a line feed, then the program's bytes; binding the version into what is signed keeps an
// older signed program from being passed off as a newer release. The public key is a setting of
// the build. A verified program is written beside the running one and renamed over it, so the
// installed program is always whole: the old one or the new one.
// Blocking; run it off the interface thread. One update at a time.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/update/http_fetch.h"

namespace troka::shell {

struct UpdaterSettings {
  std::string feedUrl;
  std::string publicKey;  // base64 of the 32-byte Ed25519 key; empty disables updates
  std::string currentVersion;
  std::string programPath;  // the installed program to replace
  FetchLimits limits;
};

struct Release {
  std::string version;
  std::string notes;
  std::string url;
  std::string signature;
};

// Reads a feed document. kInvalidArgument naming the first missing or malformed field.
Result<Release> parseFeed(const std::string& text);

// Checks `signature` (base64) over `message` with `publicKey` (base64). Error "signature
// invalide" when it does not match, "clé publique invalide" for a malformed key.
Status verifySignature(const std::string& message, const std::string& signature,
                       const std::string& publicKey);

// Writes `bytes` to a new file beside `programPath` with the old file's permissions (0755 when
// unknown), flushes it to disk and renames it over `programPath`. The system's error text when any
// step fails, in which case the old program is left untouched and no new file remains.
Status replaceProgram(const std::string& programPath, const std::string& bytes);

// Replaces this process with `programPath` started with `argv`. Returns only on failure.
Status restartProgram(const std::string& programPath, const std::vector<std::string>& argv);

class SelfUpdater {
 public:
  explicit SelfUpdater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // The newer release the feed offers, nullopt when it offers nothing newer. Errors: no public
  // key, the network, the feed's format.
  Result<std::optional<Release>> check() const;

  // Downloads `release` reporting each chunk, verifies its signature, then installs it. The
  // error's text is shown to the user.
  Status downloadAndInstall(const Release& release, const ChunkObserver& onChunk) const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
};

}  // namespace troka::shell
