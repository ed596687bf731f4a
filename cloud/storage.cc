/*
 * Stores uploaded files on disk under a hashed name and keeps each object's metadata as a JSON
 * record in an engine document under __storage__/objects. A per-club byte total lives under
 * __storage__/usage. put and finishUpload both end in commitObject, which checks write rights,
 * reserves quota room in one commit, moves the bytes in by rename, then commits the record. Write
 * rights follow club role and path through the members_ lookup, and reads require club membership,
 * ownership or the object's download token. Chunked uploads keep a bytes file and a .json
 * description per session in the uploads folder, serialized by sessionsMutex_.
 */
#include "cloud/storage.h"

#include <openssl/evp.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/content_type.h"
#include "base/log.h"
#include "cloud/tokens.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// Limit in bytes, enforced by checkObjectPath.
constexpr std::size_t kMaxObjectPath = 1024;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string objectKey(const std::string& bucket, const std::string& path) {
  // Bucket and path are hashed together with a newline between them. The same path in two buckets
  // gets two keys, and any path becomes one fixed name for both the record and the file on disk.
  return sha256Hex(bucket + "\n" + path);
}
std::string recordPath(const std::string& key) { return "__storage__/objects/" + key; }
// The club id is hashed, so any id forms a single path segment.
std::string usagePath(const std::string& club) { return "__storage__/usage/" + sha256Hex(club); }

std::string megabytes(std::int64_t bytes) {
  // Rounds up to whole mebibytes: 1 byte gives "1 Mo", 1048577 bytes give "2 Mo".
  return std::to_string((bytes + (1 << 20) - 1) >> 20) + " Mo";
}

Error quotaReached(std::int64_t used, std::int64_t quota) {
  return makeError(ErrorCode::kResourceExhausted,
                   "Espace de stockage du club plein (" + megabytes(used) + " utilisés sur " +
                       megabytes(quota) + ") : supprimez des fichiers pour en ajouter.");
}

std::int64_t usageOf(const std::optional<Document>& doc) {
  if (!doc) return 0;
  auto bytes = doc->fields.find("bytes");
  if (bytes == doc->fields.end() || !bytes->is_object()) return 0;
  auto value = bytes->find("integerValue");
  if (value == bytes->end() || !value->is_string()) return 0;
  // The total is stored in the wire form as a decimal string. A missing, non-string or unparsable
  // value reads as 0.
  return std::strtoll(value->get_ref<const std::string&>().c_str(), nullptr, 10);
}

// The size an object's record gives (0 when there is none).
std::int64_t recordSize(const std::optional<Document>& doc) {
  if (!doc) return 0;
  // The record is JSON stored as a string field. A missing or unparsable record gives size 0.
  const Json r = Json::parse(doc->fields["record"].value("stringValue", "{}"), nullptr, false);
  return r.is_object() ? r.value("size", std::int64_t{0}) : 0;
}

Json usageFields(std::int64_t bytes) {
  // Clamped at zero, so a decrement larger than the total stores 0.
  return {{"bytes", {{"integerValue", std::to_string(std::max<std::int64_t>(0, bytes))}}}};
}

Json wrap(const Json& record) { return {{"record", {{"stringValue", record.dump()}}}}; }

bool validId(const std::string& id) {
  // 1 to 64 letters, digits, '-' or '_'. This keeps a session id a single file name inside the
  // uploads folder.
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

std::string readFile(const fs::path& file, std::size_t limit = std::string::npos) {
  std::ifstream in(file, std::ios::binary);
  std::string out;
  if (limit == std::string::npos) {
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  // With a limit, reads at most that many bytes and shrinks the result to what was actually read,
  // e.g. for a file shorter than the limit.
  out.resize(limit);
  in.read(out.data(), static_cast<std::streamsize>(limit));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

std::string md5Base64(const fs::path& file) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
  std::ifstream in(file, std::ios::binary);
  char buffer[1 << 16];
  // The final partial block fails the read but leaves gcount above 0, so it is still hashed.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    EVP_DigestUpdate(ctx, buffer, static_cast<std::size_t>(in.gcount()));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, digest, &length);
  EVP_MD_CTX_free(ctx);
  unsigned char encoded[64];
  // A 16-byte MD5 digest encodes to 24 Base64 characters plus a NUL, which fits the buffer.
  EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return reinterpret_cast<char*>(encoded);
}

Error denied() {
  return makeError(ErrorCode::kPermissionDenied,
                   "User does not have permission to access this object.");
}

}  // namespace

Status checkObjectPath(const std::string& path) {
  if (path.empty() || path.size() > kMaxObjectPath) {
    return makeError(ErrorCode::kInvalidArgument, "An object path must have 1 to 1024 bytes.");
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string segment =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Rejects empty, "." and ".." segments, e.g. "a//b", "a/../b", "/a" and the trailing "a/".
    if (segment.empty() || segment == "." || segment == "..") {
      return makeError(ErrorCode::kInvalidArgument, "Invalid object path '" + path + "'.");
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (unsigned char c : path) {
    // Control characters, DEL and backslash are refused anywhere in the path.
    if (c < 0x20 || c == 0x7f || c == '\\') {
      return makeError(ErrorCode::kInvalidArgument, "Invalid character in object path.");
    }
  }
  return Status::Ok();
}

std::string clubOfObjectPath(const std::string& path) {
  const std::size_t slash = path.find('/');
  // A path with no slash belongs to no club.
  if (slash == std::string::npos) return "";
  const std::string first = path.substr(0, slash);
  const std::string rest = path.substr(slash + 1);
  if (first == "clubs-logos") {
    if (rest.find('/') != std::string::npos) return "";
    // "clubs-logos/c1.png" gives "c1", and "clubs-logos/c1" gives "c1" too. A nested logo path
    // gives no club.
    return rest.substr(0, rest.rfind('.'));
  }
  if (first == "roster_photos" || first == "trombinoscopes" || first == "clubs" ||
      first == "announce_files" || first == "chat_media") {
    const std::size_t next = rest.find('/');
    // "roster_photos/c1/x.jpg" gives "c1". "roster_photos/x.jpg" has no second slash and gives no
    // club.
    return next == std::string::npos ? "" : rest.substr(0, next);
  }
  return "";
}

Json StoredObject::toJson() const {
  // Times are kept in milliseconds and multiplied by 1000 for formatTimestamp. The generation is
  // the update time, so it changes with every overwrite.
  return {{"name", path},
          {"bucket", bucket},
          {"generation", std::to_string(updated)},
          {"metageneration", "1"},
          {"contentType", contentType},
          {"timeCreated", formatTimestamp(created * 1000)},
          {"updated", formatTimestamp(updated * 1000)},
          {"storageClass", "STANDARD"},
          {"size", std::to_string(size)},
          {"md5Hash", md5},
          {"contentEncoding", "identity"},
          {"contentDisposition", "inline"},
          {"downloadTokens", downloadToken}};
}

Storage::Storage(Engine& engine, std::string folder, MemberLookup members,
                 std::int64_t clubQuotaBytes)
    : engine_(engine),
      members_(std::move(members)),
      folder_(std::move(folder)),
      clubQuota_(clubQuotaBytes) {
  std::error_code ec;
  // Directory errors are ignored here.
  fs::create_directories(fs::path(folder_) / "objects", ec);
  fs::create_directories(fs::path(folder_) / "uploads", ec);
}

Result<std::int64_t> Storage::clubUsage(const std::string& club) {
  auto kept = engine_.get(usagePath(club));
  if (!kept) return kept.error();
  // The stored total is used when it exists.
  if (*kept) return usageOf(*kept);
  // With no total yet, it is recounted from every object record whose path belongs to the club.
  auto records = engine_.listCollection("__storage__/objects");
  if (!records) return records.error();
  std::int64_t bytes = 0;
  for (const Document& doc : *records) {
    const Json r = Json::parse(doc.fields["record"].value("stringValue", "{}"), nullptr, false);
    if (r.is_object() && clubOfObjectPath(r.value("path", "")) == club)
      bytes += r.value("size", std::int64_t{0});
  }
  // Another instance may have counted first: createOnce keeps what is there.
  auto stored = createOnce(engine_, usagePath(club), usageFields(bytes));
  if (!stored) return stored.error();
  return usageOf(std::optional<Document>(*stored));
}

Status Storage::checkRoom(const std::string& club, std::int64_t bytes) {
  // No club, or a quota of 0 or below, means no limit.
  if (club.empty() || clubQuota_ <= 0) return Status::Ok();
  auto used = clubUsage(club);
  if (!used) return used.error();
  // Example: 95 MB used plus 10 MB asked against a 100 MB quota is refused.
  if (*used + bytes > clubQuota_) return quotaReached(*used, clubQuota_);
  return Status::Ok();
}

Result<std::optional<StoredObject>> Storage::find(const std::string& bucket,
                                                  const std::string& path) {
  auto doc = engine_.get(recordPath(objectKey(bucket, path)));
  if (!doc) return doc.error();
  if (!*doc) return std::optional<StoredObject>();
  return std::optional<StoredObject>(objectFromRecord(**doc));
}

Result<std::vector<StoredObject>> Storage::clubObjects(const std::string& club) {
  auto records = engine_.listCollection("__storage__/objects");
  if (!records) return records.error();
  std::vector<StoredObject> objects;
  for (const Document& doc : *records) {
    StoredObject object = objectFromRecord(doc);
    // An empty club matches nothing, since the test requires a non-empty club.
    if (!club.empty() && clubOfObjectPath(object.path) == club) objects.push_back(std::move(object));
  }
  return objects;
}

StoredObject Storage::objectFromRecord(const Document& doc) {
  const Json record = doc.fields.value("record", Json::object());
  // Tolerant parsing: a missing or malformed record yields default values, not an error.
  Json r = Json::parse(record.is_object() ? record.value("stringValue", "{}") : "{}", nullptr,
                       false);
  if (!r.is_object()) r = Json::object();
  StoredObject o;
  o.bucket = r.value("bucket", "");
  o.path = r.value("path", "");
  o.contentType = r.value("contentType", "application/octet-stream");
  o.size = r.value("size", std::int64_t{0});
  o.downloadToken = r.value("downloadToken", "");
  o.owner = r.value("owner", "");
  o.created = r.value("created", std::int64_t{0});
  o.updated = r.value("updated", std::int64_t{0});
  o.md5 = r.value("md5", "");
  return o;
}

Result<StoredObject> Storage::commitObject(const Caller& caller, StoredObject object,
                                           const std::string& fromFile) {
  const std::string key = objectKey(object.bucket, object.path);
  const fs::path target = fs::path(folder_) / "objects" / key;
  // Size, type and checksum come from the file itself, not from the caller. Each write issues a
  // fresh download token.
  object.size = static_cast<std::int64_t>(fs::file_size(fromFile));
  object.contentType = sniffContentType(readFile(fromFile, 512));
  object.md5 = md5Base64(fromFile);
  object.owner = caller.uid;
  object.updated = nowMs();
  object.downloadToken = randomToken(18);
  // The bytes move in first (a rename: never a half-written object), then the metadata commits;
  // an overwrite of another user's object is refused before anything moves.
  auto existing = find(object.bucket, object.path);
  if (!existing) return existing.error();
  // An overwrite is judged with the existing object, which matters for the owner rule on chat
  // media.
  if (*existing && !mayWrite(caller, object.path, &**existing)) {
    fs::remove(fromFile);
    return denied();
  }
  // An overwrite keeps the object's original creation time.
  object.created = *existing ? (*existing)->created : object.updated;
  const std::string club = clubQuota_ > 0 ? clubOfObjectPath(object.path) : std::string();
  if (!club.empty()) {
    // This makes sure the club's total document exists before the commit below. Otherwise that
    // commit would read it as absent, count from 0 and overwrite the recount.
    if (auto counted = clubUsage(club); !counted) {
      fs::remove(fromFile);
      return counted.error();
    }
  }
  // The quota is checked inside a commit, against the total and the replaced object as they are
  // then, which also takes the room; the bytes wait in the upload folder until it passes. (Should
  // the record's commit below fail, the club's total counts the object all the same: it errs
  // on the side of the quota.)
  std::vector<std::string> paths = {recordPath(key)};
  if (!club.empty()) paths.push_back(usagePath(club));
  std::int64_t usedBefore = 0;
  auto room = engine_.commit(paths, [&](const CurrentDocuments& current,
                                        std::int64_t) -> Result<std::vector<Mutation>> {
    // Without a club, the commit writes nothing.
    if (club.empty()) return std::vector<Mutation>{};
    const std::int64_t replacedSize = recordSize(current.at(recordPath(key)));
    usedBefore = usageOf(current.at(usagePath(club)));
    const std::int64_t after = usedBefore - replacedSize + object.size;
    // Only growth can be refused. With 100 MB used and a 100 MB quota, replacing a 10 MB object
    // with 8 MB gives 98 MB and passes; replacing it with 12 MB is refused.
    if (object.size > replacedSize && after > clubQuota_)
      return quotaReached(usedBefore, clubQuota_);
    // The new total is written in the same commit as the check, so two uploads cannot both take
    // the last room.
    return std::vector<Mutation>{{usagePath(club), usageFields(after), 0}};
  });
  if (!room) {
    fs::remove(fromFile);
    return room.error();
  }
  std::error_code ec;
  // Nothing has moved before this point, so earlier failures only had to delete the upload.
  fs::rename(fromFile, target, ec);
  if (ec) return makeError(ErrorCode::kInternal, "cannot store the object: " + ec.message());
  const Json record = {{"bucket", object.bucket},
                       {"path", object.path},
                       {"contentType", object.contentType},
                       {"size", object.size},
                       {"downloadToken", object.downloadToken},
                       {"owner", object.owner},
                       {"created", object.created},
                       {"updated", object.updated},
                       {"md5", object.md5}};
  // The decision ignores what is stored and writes the record whole.
  auto committed = engine_.commit({recordPath(key)}, [&](const CurrentDocuments&, std::int64_t) {
    return Result<std::vector<Mutation>>(std::vector<Mutation>{{recordPath(key), wrap(record), 0}});
  });
  if (!committed) return committed.error();
  log::info("storage",
            "stored " + std::to_string(object.size) + " bytes (" + object.contentType + ")");
  return object;
}

bool Storage::mayWrite(const Caller& caller, const std::string& path,
                       const StoredObject* existing) const {
  // A platform admin may write anywhere.
  if (caller.admin) return true;
  if (caller.uid.empty()) return false;
  // Every file belongs to a club; what a member may write there follows his role in the club and
  // the file's path, not who uploaded it first.
  const std::string club = clubOfObjectPath(path);
  if (club.empty()) return false;
  const MemberFacts facts = members_(club, caller.uid);
  // Non-members and the "demo" role may write nothing.
  if (!(facts.exists || facts.listedAdmin) || facts.role == "demo") return false;
  if (facts.clubAdmin()) return true;
  // Club logos are written by club admins only.
  if (path.rfind("clubs-logos/", 0) == 0) return false;
  bool staff = facts.role == "coach";
  // Coach on the club, or coach or admin in any listed membership, counts as staff.
  for (const MemberFacts::Membership& m : facts.memberships) staff = staff || m.role == "coach" || m.role == "admin";
  if (staff) return true;
  // A player sends pictures and videos in his conversations with the staff: a new file, or one he
  // stored himself.
  if (path.rfind("chat_media/" + club + "/", 0) == 0)
    return !existing || existing->owner == caller.uid;
  // A player: his own photo only ("roster_photos/<club>/player_<his number or account>_…").
  const std::string prefix = "roster_photos/" + club + "/player_";
  if (path.rfind(prefix, 0) != 0) return false;
  // Example: "roster_photos/c1/player_42_front.jpg" gives "42". With no further underscore, the
  // rest of the name is used.
  const std::string owner = path.substr(prefix.size(), path.find('_', prefix.size()) - prefix.size());
  if (owner.empty()) return false;
  if (owner == caller.uid || owner == facts.playerId) return true;
  for (const MemberFacts::Membership& m : facts.memberships)
    if (m.role == "player" && m.playerId == owner) return true;
  return false;
}

bool Storage::mayReadWithoutToken(const Caller& caller, const StoredObject& object) const {
  if (caller.admin) return true;
  if (caller.uid.empty()) return false;
  // The uploader may always read his object.
  if (caller.uid == object.owner) return true;
  const std::string club = clubOfObjectPath(object.path);
  if (club.empty()) return false;
  const MemberFacts facts = members_(club, caller.uid);
  // Any member or listed admin of the object's club may read.
  return facts.exists || facts.listedAdmin;
}

Result<StoredObject> Storage::describe(const Caller& caller, const std::string& bucket,
                                       const std::string& path) {
  auto object = metadata(bucket, path);
  if (!object) return object.error();
  if (!mayReadWithoutToken(caller, *object)) return denied();
  return object;
}

Result<StoredObject> Storage::put(const Caller& caller, const std::string& bucket,
                                  const std::string& path, const std::string& bytes) {
  if (auto s = checkObjectPath(path); !s) return s.error();
  if (!mayWrite(caller, path)) return denied();
  const fs::path temporary = fs::path(folder_) / "uploads" / ("put-" + randomToken(12));
  {
    std::ofstream out(temporary, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return makeError(ErrorCode::kInternal, "cannot write the upload");
  }
  StoredObject object;
  object.bucket = bucket;
  object.path = path;
  return commitObject(caller, object, temporary.string());
}

Result<StoredObject> Storage::metadata(const std::string& bucket, const std::string& path) {
  if (auto s = checkObjectPath(path); !s) return s.error();
  auto found = find(bucket, path);
  if (!found) return found.error();
  if (!*found) return makeError(ErrorCode::kNotFound, "Object '" + path + "' does not exist.");
  return **found;
}

Result<std::pair<StoredObject, std::string>> Storage::read(const Caller& caller,
                                                           const std::string& bucket,
                                                           const std::string& path,
                                                           const std::string& token) {
  auto object = metadata(bucket, path);
  if (!object) return object.error();
  // An empty token never grants access. The comparison runs in constant time.
  const bool tokenOk = !token.empty() && constantTimeEquals(token, object->downloadToken);
  if (!tokenOk && !mayReadWithoutToken(caller, *object)) return denied();
  // The bytes are read from the hashed file name, the same key the record uses.
  return std::make_pair(*object, readFile(fs::path(folder_) / "objects" / objectKey(bucket, path)));
}

Status Storage::remove(const Caller& caller, const std::string& bucket, const std::string& path) {
  auto object = metadata(bucket, path);
  if (!object) return object.error();
  if (!mayWrite(caller, path, &*object)) return denied();
  const std::string key = objectKey(bucket, path);
  const std::string club = clubOfObjectPath(path);
  std::vector<std::string> paths = {recordPath(key)};
  if (!club.empty()) paths.push_back(usagePath(club));
  auto committed = engine_.commit(paths, [&](const CurrentDocuments& current, std::int64_t) {
    std::vector<Mutation> writes = {{recordPath(key), std::nullopt, 0}};
    // The total is decreased only when it exists. Otherwise the next clubUsage recounts from the
    // records, which no longer list this object.
    if (!club.empty() && current.at(usagePath(club))) {
      writes.push_back(
          {usagePath(club), usageFields(usageOf(current.at(usagePath(club))) - object->size), 0});
    }
    return Result<std::vector<Mutation>>(std::move(writes));
  });
  if (!committed) return committed.error();
  std::error_code ec;
  // The file is removed after the commit, and a failed removal is ignored.
  fs::remove(fs::path(folder_) / "objects" / key, ec);
  return Status::Ok();
}

Status Storage::saveSession(const Session& s) {
  const Json j = {{"id", s.id},
                  {"bucket", s.bucket},
                  {"path", s.path},
                  {"owner", s.owner},
                  {"length", s.length}};
  // The description sits beside the bytes file as "<id>.json".
  std::ofstream out(fs::path(folder_) / "uploads" / (s.id + ".json"));
  out << j.dump();
  if (!out) return makeError(ErrorCode::kInternal, "cannot save the upload session");
  return Status::Ok();
}

Result<Storage::Session> Storage::startUpload(const Caller& caller, const std::string& bucket,
                                              const std::string& path, std::int64_t length) {
  if (auto s = checkObjectPath(path); !s) return s.error();
  if (!mayWrite(caller, path)) return denied();
  // Uploads in chunks are checked early, before their bytes fill the disk; a replaced object's
  // room is only counted when the upload is stored.
  if (length > 0) {
    // Checked against the announced length. A length of 0 or an unknown length skips the check
    // until chunks arrive.
    if (auto room = checkRoom(clubOfObjectPath(path), length); !room) return room.error();
  }
  // An admin's session has an empty owner.
  Session s{randomToken(18), bucket, path, caller.admin ? "" : caller.uid, length, 0};
  std::lock_guard lock(sessionsMutex_);
  // Creates the empty bytes file, so a new session reports 0 bytes received.
  std::ofstream(fs::path(folder_) / "uploads" / s.id, std::ios::binary);
  if (auto saved = saveSession(s); !saved) return saved.error();
  return s;
}

Result<Storage::Session> Storage::session(const Caller& caller, const std::string& id) {
  if (!validId(id)) return makeError(ErrorCode::kNotFound, "Unknown upload.");
  const fs::path description = fs::path(folder_) / "uploads" / (id + ".json");
  const Json j = Json::parse(readFile(description), nullptr, false);
  if (!j.is_object()) return makeError(ErrorCode::kNotFound, "Unknown upload.");
  Session s{id,
            j.value("bucket", ""),
            j.value("path", ""),
            j.value("owner", ""),
            j.value("length", std::int64_t{-1}),
            0};
  if (!caller.admin && s.owner != caller.uid) return denied();
  std::error_code ec;
  // received is the size of the bytes file on disk, so a resumed upload learns its offset from the
  // file itself.
  s.received = static_cast<std::int64_t>(fs::file_size(fs::path(folder_) / "uploads" / id, ec));
  if (ec) return makeError(ErrorCode::kNotFound, "Unknown upload.");
  return s;
}

Result<Storage::Session> Storage::appendChunk(const Caller& caller, const std::string& id,
                                              std::int64_t offset, const std::string& chunk) {
  std::lock_guard lock(sessionsMutex_);
  auto s = session(caller, id);
  if (!s) return s.error();
  // Chunks must continue exactly where the file ends. With 1000 bytes received, a chunk at offset
  // 1000 is accepted and one at 900 is refused.
  if (offset != s->received) {
    return makeError(ErrorCode::kFailedPrecondition,
                     "Upload offset " + std::to_string(offset) + " does not match the " +
                         std::to_string(s->received) + " bytes received.");
  }
  if (s->length >= 0 && s->received + static_cast<std::int64_t>(chunk.size()) > s->length) {
    return makeError(ErrorCode::kFailedPrecondition,
                     "The chunk passes the announced upload length.");
  }
  // Room is checked for the whole upload so far, not the chunk alone.
  if (auto room = checkRoom(clubOfObjectPath(s->path),
                            s->received + static_cast<std::int64_t>(chunk.size()));
      !room) {
    return room.error();
  }
  std::ofstream out(fs::path(folder_) / "uploads" / id, std::ios::binary | std::ios::app);
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  out.flush();
  if (!out) return makeError(ErrorCode::kInternal, "cannot write the upload");
  s->received += static_cast<std::int64_t>(chunk.size());
  return s;
}

Result<StoredObject> Storage::finishUpload(const Caller& caller, const std::string& id) {
  std::lock_guard lock(sessionsMutex_);
  auto s = session(caller, id);
  if (!s) return s.error();
  // An upload with an announced length must have received exactly that many bytes.
  if (s->length >= 0 && s->received != s->length) {
    return makeError(ErrorCode::kFailedPrecondition, "The upload is not complete.");
  }
  StoredObject object;
  object.bucket = s->bucket;
  object.path = s->path;
  Caller owner = caller;
  // commitObject moves the bytes file into the objects folder, or deletes it when refused.
  auto stored = commitObject(owner, object, (fs::path(folder_) / "uploads" / id).string());
  std::error_code ec;
  // The description is removed whatever the outcome, ending the session.
  fs::remove(fs::path(folder_) / "uploads" / (id + ".json"), ec);
  return stored;
}

Status Storage::cancelUpload(const Caller& caller, const std::string& id) {
  std::lock_guard lock(sessionsMutex_);
  auto s = session(caller, id);
  if (!s) return s.error();
  std::error_code ec;
  // Both files go, and errors are ignored, so cancelling twice still succeeds on the second call
  // only if the description survives.
  fs::remove(fs::path(folder_) / "uploads" / id, ec);
  fs::remove(fs::path(folder_) / "uploads" / (id + ".json"), ec);
  return Status::Ok();
}

}  // namespace troka::cloud
