#pragma once
// Sends the service's mails (password reset codes) through SMTP when a server is configured.
// Every mail is also kept in the outbox (see accounts.h) whether or not it was sent, so an
// operator can deliver it by hand when SMTP is down or unset. Thread-safe.

#include <string>

#include "base/result.h"

namespace troka::cloud {

struct MailSettings {
  // "smtp://host:port" or "smtps://user:password@host:port"; empty: outbox only. Never logged.
  std::string url;
  std::string from = "noreply@troka.invalid";
};

class Mailer {
 public:
  explicit Mailer(MailSettings settings) : settings_(std::move(settings)) {}
  bool configured() const { return !settings_.url.empty(); }
  // Sends a plain-text UTF-8 mail. kUnavailable with the transport's reason on failure.
  Status send(const std::string& to, const std::string& subject, const std::string& body) const;

 private:
  MailSettings settings_;
};

}  // namespace troka::cloud
