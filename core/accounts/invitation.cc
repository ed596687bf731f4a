/*
 * Turns invitation check statuses and account-form input into user-facing (key, French) messages,
 * with nullopt meaning "no error". The two status mappers share the generic "Erreur lors de la
 * vérification du lien." message for any status they do not name. The form check reports only the
 * first rule that fails.
 */
#include "core/accounts/invitation.h"

#include <cstddef>

namespace troka::accounts {
namespace {

// Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx). For
// example, "éééé" is 8 bytes but counts as 4.
std::size_t utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Returns true for an empty string or one made only of spaces, tabs, CR or LF.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

std::optional<Message> inviteOpenError(const std::string& status) {
  if (status == "valid") return std::nullopt;
  if (status == "missing") return Message{"x.f5cb0131", "Lien d'invitation invalide ou déjà utilisé."};
  if (status == "used") return Message{"x.271a5b09", "Ce lien d'invitation a déjà été utilisé."};
  if (status == "expired") {
    return Message{"x.067c8736", "Ce lien d'invitation a expiré. Contactez l'administrateur du club."};
  }
  if (status == "club-missing") {
    return Message{"x.dfcddd72", "Ce club n'existe pas ou plus. Contactez l'administrateur du club."};
  }
  // Any unlisted status, the empty string included, ends up here.
  return Message{"x.30de66e3", "Erreur lors de la vérification du lien."};
}

std::optional<Message> inviteSubmitError(const std::string& status) {
  if (status == "valid") return std::nullopt;
  // The form is already open at this point, so "missing" and "used" share one shorter message.
  if (status == "missing" || status == "used") return Message{"x.5e762e73", "Lien invalide ou déjà utilisé."};
  if (status == "expired") return Message{"x.add0fa9a", "Cette invitation a expiré."};
  if (status == "club-missing") return Message{"x.0449e98c", "Club introuvable. Rouvrez le lien d'invitation."};
  return Message{"x.30de66e3", "Erreur lors de la vérification du lien."};
}

std::optional<Message> signupFormError(const std::string& email, const std::string& password,
                                       const std::string& confirmation) {
  if (blank(email)) return Message{"x.22656b25", "L'adresse email est requise."};
  // Checks run in a fixed order: e-mail first, then length, then confirmation. A blank e-mail with
  // a short password reports only the e-mail.
  if (utf8Length(password) < 6) {
    return Message{"form.pwdTooShort", "Le mot de passe doit faire au moins 6 caractères."};
  }
  if (password != confirmation) {
    return Message{"form.pwdMismatch", "Les mots de passe ne correspondent pas."};
  }
  return std::nullopt;
}

Message roleLabel(const std::string& role) {
  if (role == "admin") return {"role.admin", "Administrateur"};
  if (role == "player") return {"role.player", "Joueur"};
  // Every role other than "admin" and "player" is labelled Coach, including unknown or empty
  // roles.
  return {"ui.coach", "Coach"};
}

std::string serverMessage(const std::string& message, const std::string& fallback) {
  // rfind(…, 0) is a prefix test. So "HTTP 500" or an empty message yields `fallback`, while any
  // other text is shown as is.
  return message.empty() || message.rfind("HTTP ", 0) == 0 ? fallback : message;
}

}  // namespace troka::accounts
