/*
 * Normalises and validates a club-creation request, then turns an accepted request into its first
 * two documents. checkNewClub trims and lower-cases fields before any check, so every check and
 * the returned club see the normalised form. It stops at the first failing check with a French
 * kInvalidArgument message. newClubDocuments expects a checked club, since it puts the ids
 * straight into document paths.
 */
#include "cloud/new_club.h"

#include <algorithm>
#include <cctype>

#include "base/strings.h"
#include "cloud/email_address.h"

namespace troka::cloud {
namespace {

// Length (2 to 40) and a lower-case first character are tested before the scan of every character.
// For example, "bc-lyon" passes, "1club" fails on its first character and "bc_lyon" fails on the
// underscore.
bool validId(const std::string& id) {
  if (id.size() < 2 || id.size() > 40 || !std::islower(static_cast<unsigned char>(id[0])))
    return false;
  return std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::islower(c) || std::isdigit(c) || c == '-';
  });
}

Error refused(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

}  // namespace

Result<NewClub> checkNewClub(NewClub club, const std::set<std::string>& reservedIds) {
  // Normalising first means " BC-Lyon " is both checked and stored as "bc-lyon".
  club.clubId = asciiLower(trim(club.clubId));
  club.teamId = asciiLower(trim(club.teamId));
  club.name = trim(club.name);
  club.teamName = trim(club.teamName);
  club.adminEmail = lowerEmail(trim(club.adminEmail));
  if (!validId(club.clubId)) {
    return refused("Identifiant de club invalide : « " + club.clubId +
                   " ». Utilisez de 2 à 40 lettres minuscules, chiffres ou tirets, en commençant "
                   "par une lettre (exemple : bc-lyon).");
  }
  // The lookup uses the lower-cased id, so reserved ids only match when the set holds them in
  // lower case.
  if (reservedIds.count(club.clubId)) {
    return refused("L'identifiant « " + club.clubId +
                   " » est réservé à la démonstration. Choisissez-en un autre.");
  }
  if (club.name.empty()) return refused("Le nom du club est requis (--name).");
  // size() counts bytes, so a name with accented letters reaches the 100 limit with fewer visible
  // characters.
  if (club.name.size() > 100)
    return refused("Le nom du club est trop long (100 caractères au plus).");
  if (club.adminEmail.empty())
    return refused("L'adresse e-mail de l'administrateur est requise (--admin-email).");
  if (!validEmail(club.adminEmail))
    return refused("Adresse e-mail invalide : « " + club.adminEmail + " ».");
  if (!validId(club.teamId)) {
    return refused("Identifiant d'équipe invalide : « " + club.teamId +
                   " ». Même forme que l'identifiant de club (exemple : seniors).");
  }
  if (club.teamName.empty()) return refused("Le nom de l'équipe ne peut pas être vide.");
  return club;
}

// The team document sits under the club's path. Its category starts empty, and onboardingComplete
// carries setUpDone as given.
std::vector<PlainDocument> newClubDocuments(const NewClub& club) {
  const std::string root = "clubs/" + club.clubId;
  return {
      {root, {{"name", club.name}, {"defaultTeamId", club.teamId}, {"onboardingComplete", club.setUpDone}}},
      {root + "/teams/" + club.teamId, {{"name", club.teamName}, {"category", ""}}},
  };
}

}  // namespace troka::cloud
