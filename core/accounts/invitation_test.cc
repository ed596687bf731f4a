/*
 * Table tests of the invitation rules. Every named status has a distinct open-time message and a
 * submit-time message, "valid" yields no message on either path, and the account form rejects
 * blank e-mails, short passwords and mismatched confirmations.
 */
#include "core/accounts/invitation.h"

#include <gtest/gtest.h>

namespace troka::accounts {
namespace {

TEST(InvitationTest, CheckStatusMessages) {
  const struct {
    const char* status;
    const char* onOpen;
    const char* onSubmit;
  } kCases[] = {
      {"missing", "Lien d'invitation invalide ou déjà utilisé.", "Lien invalide ou déjà utilisé."},
      {"used", "Ce lien d'invitation a déjà été utilisé.", "Lien invalide ou déjà utilisé."},
      {"expired", "Ce lien d'invitation a expiré. Contactez l'administrateur du club.",
       "Cette invitation a expiré."},
      {"club-missing", "Ce club n'existe pas ou plus. Contactez l'administrateur du club.",
       "Club introuvable. Rouvrez le lien d'invitation."},
      {"", "Erreur lors de la vérification du lien.", "Erreur lors de la vérification du lien."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    ASSERT_TRUE(inviteOpenError(c.status));
    EXPECT_EQ(inviteOpenError(c.status)->french, c.onOpen);
    ASSERT_TRUE(inviteSubmitError(c.status));
    EXPECT_EQ(inviteSubmitError(c.status)->french, c.onSubmit);
  }
  EXPECT_FALSE(inviteOpenError("valid"));
  EXPECT_FALSE(inviteSubmitError("valid"));
}

TEST(InvitationTest, AccountForm) {
  const struct {
    const char* email;
    const char* password;
    const char* confirmation;
    const char* error;  // "" when accepted
  } kCases[] = {
      {"  ", "abcdef", "abcdef", "L'adresse email est requise."},
      {"a@b.fr", "12345", "12345", "Le mot de passe doit faire au moins 6 caractères."},
      {"a@b.fr", "éééé", "éééé", "Le mot de passe doit faire au moins 6 caractères."},
      {"a@b.fr", "abcdef", "abcdeg", "Les mots de passe ne correspondent pas."},
      {"a@b.fr", "abcdef", "abcdef", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.password) + "/" + c.confirmation);
    const auto error = signupFormError(c.email, c.password, c.confirmation);
    // An accepted form yields nullopt, compared here as "".
    EXPECT_EQ(error ? error->french : "", c.error);
  }
}

}  // namespace
}  // namespace troka::accounts
