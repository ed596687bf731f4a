#pragma once
// HTTP GET through libcurl for the updater. Only HTTPS is accepted, except plain HTTP to a
// loopback host (a local release server, the tests). Blocking; thread-safe.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace troka::shell {

// Called for every received chunk with its length and the total length when the server gave one.
using ChunkObserver = std::function<void(std::uint64_t length, std::optional<std::uint64_t> total)>;

struct FetchLimits {
  std::uint64_t maxBytes = 512ull << 20;
  long connectTimeoutSeconds = 15;
  long stallTimeoutSeconds = 30;  // fails when under 1 byte/s for this long
};

// Fetches `url` and answers the body. Errors carry the updater's French text: "adresse refusée :
// …" for a scheme or host not allowed, "réponse HTTP NNN" for a non-success status, "réseau : …"
// with libcurl's reason otherwise.
Result<std::string> httpGet(const std::string& url, const ChunkObserver& onChunk = nullptr,
                            const FetchLimits& limits = {});

// Whether `url` may be fetched: https://, or http:// to 127.0.0.0/8, localhost or [::1].
bool isAllowedUpdateUrl(const std::string& url);

}  // namespace troka::shell
