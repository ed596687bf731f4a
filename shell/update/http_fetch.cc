/*
 * Performs one blocking GET per call with a fresh libcurl handle. The URL is screened first. The
 * write callback accumulates the body and reports each chunk and the announced length to the
 * observer. Limits, redirects and status are enforced before the body is returned, and global
 * libcurl setup runs once per process.
 */
#include "shell/update/http_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace troka::shell {
namespace {

// Shared between httpGet and onWrite through CURLOPT_WRITEDATA; it lives on httpGet's stack for
// the whole transfer.
struct Transfer {
  CURL* curl;
  std::string body;
  const ChunkObserver* onChunk;
};

std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer->body.append(data, length);
  // An empty observer is skipped. libcurl reports -1 when the length is unknown, which becomes
  // nullopt.
  if (*transfer->onChunk) {
    curl_off_t total = -1;
    curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    std::optional<std::uint64_t> known;
    if (total >= 0) known = static_cast<std::uint64_t>(total);
    (*transfer->onChunk)(length, known);
  }
  // Returning the full length tells libcurl the chunk was taken; any other count aborts the
  // transfer.
  return length;
}

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string hostOf(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return "";
  std::string rest = url.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string::npos) return "";  // no credentials
  if (!rest.empty() && rest[0] == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

}  // namespace

bool isAllowedUpdateUrl(const std::string& url) {
  if (url.starts_with("https://")) return !hostOf(url).empty();
  if (!url.starts_with("http://")) return false;
  const std::string host = hostOf(url);
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

Result<std::string> httpGet(const std::string& url, const ChunkObserver& onChunk,
                            const FetchLimits& limits) {
  if (!isAllowedUpdateUrl(url)) {
    return makeError(ErrorCode::kPermissionDenied, "adresse refusée : " + url);
  }
  globalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return makeError(ErrorCode::kInternal, "réseau : libcurl indisponible");
  Transfer transfer{curl.get(), {}, &onChunk};
  char errorText[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Release files often sit behind a redirect; a redirect may only lead to HTTPS.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Keeps libcurl from using signals, which matters when it is called from several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stallTimeoutSeconds);
  // A body larger than maxBytes fails as a libcurl error, reported under "réseau : ".
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "troka-desktop");
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    return makeError(
        ErrorCode::kUnavailable,
        std::string("réseau : ") + (errorText[0] ? errorText : curl_easy_strerror(rc)));
  }
  long status = 0;
  // libcurl succeeds on any completed response, so 4xx and 5xx statuses are rejected here.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) {
    return makeError(ErrorCode::kUnavailable, "réponse HTTP " + std::to_string(status));
  }
  return std::move(transfer.body);
}

}  // namespace troka::shell
