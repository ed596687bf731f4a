#pragma once
// Where the service's mails go: one JSON file each in the outbox folder (when the service has a
// data folder), from which an operator can deliver them by hand, and through SMTP when a server
// is configured. A mail that cannot be sent stays in the folder; the failure is the caller's to
// log. The record may hold secrets (a reset code, an invitation link): it is written to the
// folder only, never logged. Thread-safe.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "cloud/mailer.h"

namespace troka::cloud {

class Outbox {
 public:
  Outbox(std::string folder, MailSettings mail)
      : folder_(std::move(folder)), mailer_(std::move(mail)) {}

  // Whether a mail goes anywhere: a folder or an SMTP server.
  bool enabled() const { return !folder_.empty() || mailer_.configured(); }

  // Files `record` as {folder}/{id}.json, then sends `subject` and `body` to `to` when SMTP is
  // configured. kUnavailable when the file cannot be written or the SMTP server refuses.
  Status post(const std::string& id, const Json& record, const std::string& to,
              const std::string& subject, const std::string& body) const;

 private:
  std::string folder_;
  Mailer mailer_;
};

}  // namespace troka::cloud
