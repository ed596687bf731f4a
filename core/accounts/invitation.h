#pragma once
// The rules of an invitation link, apart from its screens and calls: what the check of a link
// means for the person who opened it, and what the account form accepts. Messages are returned as
// (key, French text) so the caller translates them.

#include <optional>
#include <string>

#include "base/json.h"

namespace troka::accounts {

struct Message {
  std::string key;
  std::string french;
};

// The checkInvite reply's status when the link opens: nullopt for "valid", else the message of
// the "Lien invalide" panel ("missing", "used", "expired", "club-missing"; anything else is a
// failed check).
std::optional<Message> inviteOpenError(const std::string& status);
// The same status re-checked when the form is sent (shorter texts: the form is already open).
std::optional<Message> inviteSubmitError(const std::string& status);

// The account form: e-mail required, password of at least 6 characters (counted in characters,
// not bytes), confirmation equal to the password. nullopt when it may be sent.
std::optional<Message> signupFormError(const std::string& email, const std::string& password,
                                       const std::string& confirmation);

// What a failed server function says to the user: the service's own French message, or
// `fallback` when the failure carries none (only an HTTP status, or the network).
std::string serverMessage(const std::string& message, const std::string& fallback);

// The label of an invited role ("Administrateur", "Coach", "Joueur").
Message roleLabel(const std::string& role);

}  // namespace troka::accounts
