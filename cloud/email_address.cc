/*
 * Normalises and checks e-mail addresses. lowerEmail lower-cases ASCII letters, and validEmail
 * applies a shallow shape test without resolving the domain.
 */
#include "cloud/email_address.h"

#include "base/strings.h"

namespace troka::cloud {

std::string lowerEmail(std::string email) { return asciiLower(email); }

bool validEmail(const std::string& email) {
  if (email.size() > 254 || email.find_first_of(" \t\r\n/") != std::string::npos) return false;
  const std::size_t at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
    return false;
  const std::string domain = email.substr(at + 1);
  return domain.find('.') != std::string::npos && domain.front() != '.' && domain.back() != '.';
}

}  // namespace troka::cloud
