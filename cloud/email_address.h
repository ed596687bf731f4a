#pragma once
// The one rule for e-mail addresses the service accepts (accounts, invitations): lower-cased
// before use, at most 254 bytes, one "@" with something before it and a dotted domain after it,
// no white space and no "/". Pure functions.

#include <string>

namespace troka::cloud {

std::string lowerEmail(std::string email);
bool validEmail(const std::string& email);

}  // namespace troka::cloud
