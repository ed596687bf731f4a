/*
 * Checks whether a link answers. headStatus makes one blocking HEAD request through libcurl and
 * returns the status, probeInBackground runs it on a detached thread, and reachableStatus judges
 * the status.
 */
#include "club/setup/link_probe.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace troka::setup {

bool reachableStatus(long status) { return status >= 200 && status < 400; }

Result<long> headStatus(const std::string& address, std::chrono::milliseconds timeout) {
  static std::once_flag once;
  // curl_global_init is not thread-safe, so call_once runs it once, on the first call.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return makeError(ErrorCode::kInternal, "libcurl indisponible");
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Time-outs must not rely on signals when requests run on several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "TROKA link check");
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // The status is read only after a completed transfer; the handle is freed before either return.
  if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) return makeError(ErrorCode::kUnavailable, curl_easy_strerror(code));
  return status;
}

void probeInBackground(std::string address, std::function<void(Result<long>)> deliver) {
  std::thread([address = std::move(address), deliver = std::move(deliver)] {
    deliver(headStatus(address));
  }).detach();
}

}  // namespace troka::setup
