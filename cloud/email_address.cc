#include "cloud/email_address.h"

#include <algorithm>
#include <cctype>

namespace troka::cloud {

std::string lowerEmail(std::string email) {
  std::transform(email.begin(), email.end(), email.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return email;
}

bool validEmail(const std::string& email) {
  if (email.size() > 254 || email.find_first_of(" \t\r\n/") != std::string::npos) return false;
  const std::size_t at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
    return false;
  const std::string domain = email.substr(at + 1);
  return domain.find('.') != std::string::npos && domain.front() != '.' && domain.back() != '.';
}

}  // namespace troka::cloud
