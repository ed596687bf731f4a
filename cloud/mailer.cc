#include "cloud/mailer.h"

#include <curl/curl.h>

#include <cstring>

namespace troka::cloud {
namespace {

struct Payload {
  std::string text;
  std::size_t offset = 0;
};

std::size_t readPayload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* payload = static_cast<Payload*>(user);
  const std::size_t n = std::min(size * count, payload->text.size() - payload->offset);
  std::memcpy(buffer, payload->text.data() + payload->offset, n);
  payload->offset += n;
  return n;
}

// Header values come from our own code, but an address with a line break would add headers.
bool safeHeader(const std::string& value) {
  return value.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

Status Mailer::send(const std::string& to, const std::string& subject,
                    const std::string& body) const {
  if (!configured()) return makeError(ErrorCode::kUnavailable, "no SMTP server configured");
  if (!safeHeader(to) || !safeHeader(subject) || !safeHeader(settings_.from)) {
    return makeError(ErrorCode::kInvalidArgument, "line break in a mail header");
  }
  Payload payload;
  payload.text = "From: " + settings_.from + "\r\nTo: " + to + "\r\nSubject: " + subject +
                 "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body +
                 "\r\n";
  CURL* curl = curl_easy_init();
  if (!curl) return makeError(ErrorCode::kInternal, "cannot start the mail transport");
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_URL, settings_.url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + settings_.from + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  const CURLcode result = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) {
    return makeError(ErrorCode::kUnavailable, std::string("SMTP: ") + curl_easy_strerror(result));
  }
  return Status::Ok();
}

}  // namespace troka::cloud
