/*
 * Files a mail record as a JSON file when a folder is set, then sends the mail by SMTP when a
 * server is configured.
 */
#include "cloud/outbox.h"

#include <filesystem>
#include <fstream>

namespace troka::cloud {

Status Outbox::post(const std::string& id, const Json& record, const std::string& to,
                    const std::string& subject, const std::string& body) const {
  Status filed = Status::Ok();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::ofstream out(std::filesystem::path(folder_) / (id + ".json"));
    out << record.dump(2) << "\n";
    if (!out) filed = makeError(ErrorCode::kUnavailable, "outbox not writable: " + folder_);
  }
  if (mailer_.configured()) {
    const Status sent = mailer_.send(to, subject, body);
    // An SMTP failure is returned ahead of a filing failure. A mail filed before a failed send
    // stays in the folder.
    if (!sent) return sent;
  }
  return filed;
}

}  // namespace troka::cloud
