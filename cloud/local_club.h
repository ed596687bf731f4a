#pragma once
// What the desktop application's own service needs to create a club for its user: a club id made
// from the name he typed, and whether a request came from this machine. Pure functions.

#include <string>

namespace troka::cloud {

// A club id (lower-case letters, digits and "-", starting with a letter, at most 40 characters)
// made from a club's name: accented Latin letters lose their accent, every other run of
// characters becomes one "-". "club" when the name gives fewer than two characters; a name
// starting with a digit gets "club-" in front.
std::string clubIdFromName(const std::string& name);

// Whether `address` (as the server reports a peer: "127.0.0.1", "::1", "::ffff:127.0.0.1") is
// this machine.
bool isLoopbackAddress(const std::string& address);

}  // namespace troka::cloud
