#pragma once
// Storage over HTTP.
//   POST   /v0/b/{bucket}/o?name={path}              single-request upload (raw body, or
//                                                   multipart/related: JSON metadata + bytes)
//   POST   /v0/b/{bucket}/o?name={path}  + X-Goog-Upload-Protocol: resumable,
//          X-Goog-Upload-Command: start, X-Goog-Upload-Header-Content-Length: N
//          → X-Goog-Upload-URL, then POST chunks there with X-Goog-Upload-Command: upload
//          [, finalize] and X-Goog-Upload-Offset; every answer reports X-Goog-Upload-Status and
//          X-Goog-Upload-Size-Received (the progress); "query" asks for them, "cancel" drops it
//   GET    /v0/b/{bucket}/o/{path}                  metadata (downloadTokens included)
//   GET    /v0/b/{bucket}/o/{path}?alt=media&token=T   the bytes: the download address
//   DELETE /v0/b/{bucket}/o/{path}
//   tus 1.0.0 (creation, termination) at /files/: POST with Upload-Length and Upload-Metadata
//   "path <base64>[,bucket <base64>]", HEAD for the offset, PATCH chunks, DELETE. The finished
//   upload becomes the object; the last PATCH answers X-Troka-Object and X-Troka-Download-Token.
// The object path is percent-encoded in the address ("clubs-logos%2Fc1.png").

#include "cloud/http_util.h"
#include "cloud/storage.h"
#include "net/http_server.h"

namespace troka::cloud {

void registerStorageRoutes(net::HttpServer& server, Storage& storage, Authenticate authenticate);

}  // namespace troka::cloud
