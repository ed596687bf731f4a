#pragma once
// File storage: objects named by a bucket and a path, their bytes in the data folder (one file
// per object, named by a hash, so no object path ever reaches the file system) and their
// metadata in the engine. Uploads are single-request, resumable in chunks (the size received so
// far is reported for progress), or through tus 1.0.0 (see storage_http.h).
//
// Rules: object paths are checked (no "..", no "." or empty segment, no control characters, at
// most 1,024 bytes). Content types are sniffed from the bytes, never taken from the name or the
// client. Paths that name a club ("clubs-logos/{clubId}.{ext}", "roster_photos/{clubId}/…",
// "trombinoscopes/{clubId}/…", "clubs/{clubId}/…") are written by members of that club only,
// the logo by its admins only; other paths by any signed-in caller. Nobody overwrites or deletes
// another user's object (the administrator token excepted). The bytes are read with the object's
// download token, or without it by its uploader and the members of the club its path names.
//
// The objects under one club's paths share that club's quota: an upload that would pass it is
// refused with RESOURCE_EXHAUSTED and a message telling the space used (uploads of known length
// when they start, chunked ones at the chunk that passes it, every object when it is stored).
// Each club's total is kept beside its objects' records, counted from them the first time.
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"

namespace troka::cloud {

// Checks an object path; kInvalidArgument with the reason.
Status checkObjectPath(const std::string& path);
// The club an object path belongs to ("" when it names none).
std::string clubOfObjectPath(const std::string& path);

struct StoredObject {
  std::string bucket;
  std::string path;
  std::string contentType;
  std::int64_t size = 0;
  std::string downloadToken;
  std::string owner;         // uid of the uploader
  std::int64_t created = 0;  // ms
  std::int64_t updated = 0;
  std::string md5;  // base64

  // The metadata reply ({name, bucket, contentType, size, downloadTokens, timeCreated…}).
  Json toJson() const;
};

class Storage {
 public:
  // `folder` holds the bytes (created when missing); `members` tells who belongs to a club;
  // `clubQuotaBytes` bounds each club's objects (0: no bound).
  Storage(Engine& engine, std::string folder, MemberLookup members,
          std::int64_t clubQuotaBytes = kDefaultClubQuotaBytes);

  static constexpr std::int64_t kDefaultClubQuotaBytes = 5LL << 30;

  // Stores `bytes` at bucket/path. kInvalidArgument for a bad path, kPermissionDenied without an
  // account or over another user's object.
  Result<StoredObject> put(const Caller& caller, const std::string& bucket, const std::string& path,
                           const std::string& bytes);
  Result<StoredObject> metadata(const std::string& bucket, const std::string& path);
  // The metadata (download token included) for a caller allowed to read without the token.
  Result<StoredObject> describe(const Caller& caller, const std::string& bucket,
                                const std::string& path);
  // The bytes, when `token` is the object's download token or the caller is signed in.
  Result<std::pair<StoredObject, std::string>> read(const Caller& caller, const std::string& bucket,
                                                    const std::string& path,
                                                    const std::string& token);
  Status remove(const Caller& caller, const std::string& bucket, const std::string& path);
  // Every object whose path names `club` (the club's files, whoever uploaded them).
  Result<std::vector<StoredObject>> clubObjects(const std::string& club);

  // Resumable uploads, shared by the platform-style protocol and tus. A session lives in the
  // folder (bytes so far + its description), so it survives a restart.
  struct Session {
    std::string id, bucket, path, owner;
    std::int64_t length = -1;  // -1 while unknown
    std::int64_t received = 0;
  };
  Result<Session> startUpload(const Caller& caller, const std::string& bucket,
                              const std::string& path, std::int64_t length);
  Result<Session> session(const Caller& caller, const std::string& id);
  // Appends `chunk` at `offset` (kFailedPrecondition when it is not the size received so far, or
  // when it would pass the announced length).
  Result<Session> appendChunk(const Caller& caller, const std::string& id, std::int64_t offset,
                              const std::string& chunk);
  // Turns a complete session into the object.
  Result<StoredObject> finishUpload(const Caller& caller, const std::string& id);
  Status cancelUpload(const Caller& caller, const std::string& id);

 private:
  static StoredObject objectFromRecord(const Document& record);
  Result<std::optional<StoredObject>> find(const std::string& bucket, const std::string& path);
  Result<StoredObject> commitObject(const Caller& caller, StoredObject object,
                                    const std::string& fromFile);
  Status saveSession(const Session& session);
  // Whether `caller` may store at `path`, replacing `existing` when there is one there.
  bool mayWrite(const Caller& caller, const std::string& path,
                const StoredObject* existing = nullptr) const;
  bool mayReadWithoutToken(const Caller& caller, const StoredObject& object) const;
  // The bytes `club`'s objects take, counted from the records when no total is kept yet.
  Result<std::int64_t> clubUsage(const std::string& club);
  // kResourceExhausted when `club` has no room for `bytes` more.
  Status checkRoom(const std::string& club, std::int64_t bytes);

  Engine& engine_;
  MemberLookup members_;
  std::string folder_;
  std::int64_t clubQuota_;
  std::mutex sessionsMutex_;
};

}  // namespace troka::cloud
