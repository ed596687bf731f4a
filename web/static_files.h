#pragma once
// The page's files compiled into the program, answered with their content type, caching headers
// and gzip encoding when the browser accepts it.

#include <optional>
#include <string>

#include "net/http_types.h"

namespace troka::web {

// The content type for a file name, by its extension ("application/octet-stream" when unknown).
std::string contentTypeFor(const std::string& path);

// Answers GET/HEAD of an embedded file at `path` ("assets/x.css"); nullopt when there is none.
std::optional<net::HttpResponse> serveEmbedded(const net::HttpRequest& request,
                                               const std::string& path);

}  // namespace troka::web
