/*
 * Fetches a JSON release feed, decides whether it offers a newer version, downloads that program,
 * checks an Ed25519 detached signature over the version, a line feed and the bytes, and renames
 * the verified bytes over the installed file. check() runs httpGet, parseFeed and isNewerVersion
 * in turn. downloadAndInstall runs httpGet, verifySignature and replaceProgram in that order, so
 * nothing is written to disk unless the signature matches. restartProgram then execs the file that
 * replaceProgram wrote.
 */
#include "shell/update/self_updater.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/base64.h"
#include "base/json.h"
#include "base/log.h"
#include "shell/update/release.h"

namespace troka::shell {
namespace {

Error systemError(const std::string& what) {
  // Reads errno here, so it must be called before any close or unlink that could overwrite errno.
  return makeError(ErrorCode::kInternal, what + " : " + std::strerror(errno));
}

}  // namespace

Result<Release> parseFeed(const std::string& text) {
  const Json feed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!feed.is_object()) return makeError(ErrorCode::kInvalidArgument, "flux illisible");
  Release release;
  // Required fields are checked in this order and the first bad one ends the parse: for the feed
  // "{}" the error is "flux sans version". Each pointer targets a member of `release`.
  for (auto [name, field] : {std::pair{"version", &release.version},
                             {"url", &release.url},
                             {"signature", &release.signature}}) {
    auto it = feed.find(name);
    // An empty string counts as missing.
    if (it == feed.end() || !it->is_string() || it->get<std::string>().empty()) {
      return makeError(ErrorCode::kInvalidArgument, std::string("flux sans ") + name);
    }
    *field = it->get<std::string>();
  }
  // Notes are optional; a non-string value is ignored rather than rejected.
  if (auto it = feed.find("notes"); it != feed.end() && it->is_string()) {
    release.notes = it->get<std::string>();
  }
  return release;
}

Status verifySignature(const std::string& message, const std::string& signature,
                       const std::string& publicKey) {
  // sodium_init returns 1 when already initialised, so only a negative value is an error.
  if (sodium_init() < 0) return makeError(ErrorCode::kInternal, "libsodium indisponible");
  const auto key = base64Decode(publicKey);
  if (!key || key->size() != crypto_sign_PUBLICKEYBYTES) {
    return makeError(ErrorCode::kFailedPrecondition, "clé publique invalide");
  }
  const auto sig = base64Decode(signature);
  // Bad base64 and a length other than crypto_sign_BYTES short-circuit before verification and
  // give the same error as a mismatch; crypto_sign_verify_detached returns 0 only on a match.
  if (!sig || sig->size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(),
                                  reinterpret_cast<const unsigned char*>(key->data())) != 0) {
    return makeError(ErrorCode::kPermissionDenied, "signature invalide");
  }
  return Status::Ok();
}

Status replaceProgram(const std::string& programPath, const std::string& bytes) {
  mode_t mode = 0755;
  struct stat old {};
  // The 07777 mask keeps the permission and special bits and drops the file-type bits; when stat
  // fails the mode stays 0755.
  if (stat(programPath.c_str(), &old) == 0) mode = old.st_mode & 07777;
  const auto slash = programPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : programPath.substr(0, slash);
  // mkstemp replaces the six X's; the file sits beside the program, so the rename stays within one
  // directory.
  std::string temp = programPath + ".update-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return systemError("écriture impossible dans " + dir);
  // Builds the error text first, then closes and removes the temporary file, so errno still
  // describes the failed call.
  auto fail = [&](const std::string& what) {
    Error error = systemError(what);
    close(fd);
    unlink(temp.c_str());
    return error;
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried; a zero-byte write is treated as a failure so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("écriture de la mise à jour");
    written += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, mode) != 0) return fail("droits de la mise à jour");
  // Flushing before the rename means the renamed file already holds all its bytes on disk.
  if (fsync(fd) != 0) return fail("écriture de la mise à jour");
  // The descriptor is released even when close fails, so this path unlinks without calling fail,
  // which would close it again.
  if (close(fd) != 0) {
    Error error = systemError("écriture de la mise à jour");
    unlink(temp.c_str());
    return error;
  }
  if (rename(temp.c_str(), programPath.c_str()) != 0) {
    Error error = systemError("remplacement du programme");
    unlink(temp.c_str());
    return error;
  }
  // Make the rename itself durable.
  if (const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY); dirFd >= 0) {
    // The result is ignored: the program is already replaced at this point.
    fsync(dirFd);
    close(dirFd);
  }
  return Status::Ok();
}

Status restartProgram(const std::string& programPath, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // execv needs a null-terminated array; the pointers stay valid because `argv` outlives the call.
  args.push_back(nullptr);
  execv(programPath.c_str(), args.data());
  // execv returns only on failure, so errno still describes it.
  return systemError("redémarrage");
}

Result<std::optional<Release>> SelfUpdater::check() const {
  // No network request is made without a key.
  if (settings_.publicKey.empty()) {
    return makeError(ErrorCode::kFailedPrecondition,
                     "mises à jour désactivées : aucune clé publique");
  }
  auto text = httpGet(settings_.feedUrl, nullptr, settings_.limits);
  if (!text.ok()) return text.error();
  auto release = parseFeed(*text);
  if (!release.ok()) return release.error();
  // The same or an older version is not an error: it yields an empty optional.
  if (!isNewerVersion(release->version, settings_.currentVersion)) {
    return std::optional<Release>();
  }
  return std::optional<Release>(std::move(*release));
}

Status SelfUpdater::downloadAndInstall(const Release& release, const ChunkObserver& onChunk) const {
  auto bytes = httpGet(release.url, onChunk, settings_.limits);
  if (!bytes.ok()) return bytes.error();
  // Rebuilds exactly what was signed: version "1.2.0" and bytes B give "1.2.0\n" followed by B.
  std::string message = release.version + "\n";
  message += *bytes;
  if (auto verified = verifySignature(message, release.signature, settings_.publicKey);
      !verified.ok()) {
    log::warn("update", "version " + release.version + " refusée : " + verified.error().message);
    return verified;
  }
  return replaceProgram(settings_.programPath, *bytes);
}

}  // namespace troka::shell
