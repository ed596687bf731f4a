#pragma once
// Reading the players of a federation-style team sheet (trombinoscope) from its text, as the PDF's
// text layer or the OCR of a scanned page gives it. Pure.
//
// The layout read: one block per player, each field on its own line as "<label> : <value>"
// (a colon with or without spaces around it; several fields of one printed line may also be
// separated by two or more spaces, a tab, "|" or " · "). A block starts at its "Nom" line.
// Labels are matched without case and accents:
//   Nom                                 → lastName
//   Prénom                              → firstName
//   N°, Numéro, Maillot                 → number
//   Licence, N° de licence, N° licence  → license
//   Né(e) le, Né le, Date de naissance  → birthdate
//   Date de licence, Date de qualification → licenseDate
//   Sexe, Genre                         → gender
//   Nationalité                         → nationality
//   Type de licence, Type               → licenseType
//   Catégorie                           → category
//   Assurance                           → assurance
// Anything else (page headers, club name, season, notices) is ignored. Each entry also gets
// `name`: "<first name> <last name>" (the last name alone when there is no first name).
// A block without a last name and first name is dropped.

#include <string>

#include "base/json.h"

namespace troka::cloud {

// The entries of the sheet, in the order they appear.
Json parseTrombinoscopeText(const std::string& text);

}  // namespace troka::cloud
