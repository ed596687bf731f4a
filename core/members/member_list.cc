/*
 * Decides who appears in the administrator's member list for the active team, and how each card is
 * named and ordered; it also checks and builds the invitation request. memberCards reads each
 * document through membershipFor, jerseyNumber and fieldText, then takes name and photo from the
 * roster entry with the same jersey. Failing that, it uses the document's display name, then the
 * e-mail's local part, then "Inconnu". inviteProblem and inviteBody share jerseyNumber and
 * putPlayerFields, so a jersey that passes the check is the number the body sends.
 */
#include "core/members/member_list.h"

#include <algorithm>
#include <cctype>

#include "base/positions.h"
#include "base/strings.h"

namespace troka::members {
namespace {

// Returns a pointer into `doc` to the first membership object whose teamId equals `teamId`, or
// nullptr when memberships is absent, not an array or has no match; the pointer lives as long as
// `doc`.
const Json* membershipFor(const Json& doc, const std::string& teamId) {
  const Json list = doc.value("memberships", Json());
  if (!list.is_array()) return nullptr;
  for (const Json& m : doc["memberships"])
    if (m.is_object() && m.value("teamId", Json()) == teamId) return &m;
  return nullptr;
}

// Sort key: admin 0, coach 1, player 2, any other text 9, so unknown roles sort after players.
int rank(const std::string& role) { return role == "admin" ? 0 : role == "coach" ? 1 : role == "player" ? 2 : 9; }

}  // namespace

std::string fieldText(const Json& doc, const char* key) {
  const auto it = doc.is_object() ? doc.find(key) : doc.end();
  return doc.is_object() && it != doc.end() && it->is_string() ? it->get<std::string>() : "";
}

// Accepts a JSON integer as it is, or a string of one to three ASCII digits: "7" and "007" give 7,
// while "", "1000", "-1" and "7a" give nullopt.
std::optional<int> jerseyNumber(const Json& v) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (!s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::stoi(s);
  }
  return std::nullopt;
}

const std::vector<std::pair<const char*, const char*>>& hideablePlayerTabs() {
  static const std::vector<std::pair<const char*, const char*>> kTabs = {
      {"stats-season", "Saison"},     {"stats-history", "Historique"}, {"awards", "Récompenses"},
      {"hof", "Panthéon"},            {"archives", "Archives"},         {"standings", "Classement"},
      {"vs", "Face-à-face"},          {"plays", "Systèmes de jeu"},     {"messages", "Messagerie"},
      {"trainings", "Entraînements"}, {"calendar", "Calendrier"}};
  return kTabs;
}

const std::vector<FunctionLabel>& coachFunctions() {
  static const std::vector<FunctionLabel> kList = {{"head", "role.headCoach", "Entraîneur principal"},
                                                   {"assistant", "role.assistant", "Entraîneur adjoint"},
                                                   {"manager", "role.manager", "Dirigeant"}};
  return kList;
}

const std::vector<FunctionLabel>& clubFunctions() {
  static const std::vector<FunctionLabel> kList = {{"president", "club.president", "Président·e"},
                                                   {"referee", "club.referee", "Arbitre"},
                                                   {"committee", "club.officer", "Dirigeant·e / Responsable de section"},
                                                   {"treasurer", "club.treasurer", "Trésorier·ère"}};
  return kList;
}

namespace {
bool listed(const std::vector<FunctionLabel>& list, const std::string& value) {
  return std::any_of(list.begin(), list.end(), [&](const FunctionLabel& f) { return value == f.value; });
}
}  // namespace

bool isCoachFunction(const std::string& value) { return listed(coachFunctions(), value); }
bool isClubFunction(const std::string& value) { return listed(clubFunctions(), value); }

// Everything from the first '@' on is dropped, and the whole text is kept when there is none. A
// run of separators, spaces included, yields one space, and leading or trailing ones yield none.
// Only the first character of each word is raised, so "jean__marc.durand" gives "Jean Marc
// Durand".
std::string nameFromEmail(const std::string& email) {
  std::string local = email.substr(0, email.find('@'));
  std::string out;
  bool start = true;
  for (char c : local) {
    if (c == '.' || c == '_' || c == '-' || c == ' ') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      start = true;
      continue;
    }
    out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    start = false;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Words are split on spaces only. Each pass skips spaces, takes the word's first byte in upper
// case and moves to the next space, stopping after two letters: "Léo Zéro" gives "LZ" and "  ana "
// gives "A".
std::string initialsOf(const std::string& name) {
  std::string out;
  std::size_t i = 0;
  while (out.size() < 2 && i < name.size()) {
    while (i < name.size() && name[i] == ' ') ++i;
    if (i >= name.size()) break;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    while (i < name.size() && name[i] != ' ') ++i;
  }
  return out.empty() ? "?" : out;
}

std::vector<MemberCard> memberCards(const std::vector<std::pair<std::string, Json>>& docs, const Json& roster,
                                    const std::string& teamId, const std::string& selfUid) {
  std::vector<std::pair<int, MemberCard>> kept;
  for (const auto& [uid, doc] : docs) {
    if (!doc.is_object()) continue;
    const std::string top = fieldText(doc, "role");
    const Json* membership = membershipFor(doc, teamId);
    const Json teamIds = doc.value("teamIds", Json());
    const bool hasMemberships = doc.value("memberships", Json()).is_array() && !doc["memberships"].empty();
    // Administrators belong to every team. Other members are scoped by a non-empty memberships
    // array, else by a teamIds array, else they belong everywhere; an empty memberships array
    // therefore falls back to teamIds.
    bool belongs = top == "admin";
    if (!belongs) {
      if (hasMemberships)
        belongs = membership != nullptr;
      else if (teamIds.is_array())
        belongs = std::find(teamIds.begin(), teamIds.end(), Json(teamId)) != teamIds.end();
      else
        belongs = true;
    }
    if (!belongs) continue;
    MemberCard card;
    card.uid = uid;
    card.email = fieldText(doc, "email");
    // The card's role is the team membership's role when there is one, else the document's role,
    // with "player" when both are empty; administrators stay "admin" whatever their memberships
    // say.
    card.role = top == "admin" ? "admin" : membership ? fieldText(*membership, "role") : top;
    if (card.role.empty()) card.role = "player";
    card.playerId = membership ? jerseyNumber(membership->value("playerId", Json())) : std::nullopt;
    if (!card.playerId) card.playerId = jerseyNumber(doc.value("playerId", Json()));
    // The roster entry with the same jersey number supplies name and photo; the loop does not stop
    // at a match, so with repeated ids the last entry wins.
    if (card.playerId && roster.is_array())
      for (const Json& p : roster)
        if (p.is_object() && jerseyNumber(p.value("id", Json())) == card.playerId) {
          card.displayName = fieldText(p, "name");
          card.photo = fieldText(p, "photo");
        }
    if (card.displayName.empty()) card.displayName = fieldText(doc, "displayName");
    if (card.displayName.empty()) card.displayName = nameFromEmail(card.email);
    if (card.displayName.empty()) card.displayName = "Inconnu";
    card.initials = initialsOf(card.displayName);
    card.self = uid == selfUid;
    // The sort rank follows the document's top-level role, and the card role only when that is
    // empty: a document role "coach" with a player membership here shows "player" but sorts among
    // coaches.
    kept.emplace_back(rank(top == "admin" ? "admin" : top.empty() ? card.role : top), std::move(card));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    // Within one rank, cards without a jersey count as 999 and sort after numbered ones;
    // stable_sort keeps the input order for ties.
    return a.second.playerId.value_or(999) < b.second.playerId.value_or(999);
  });
  std::vector<MemberCard> out;
  for (auto& [r, card] : kept) out.push_back(std::move(card));
  return out;
}

std::optional<std::pair<std::string, std::string>> inviteProblem(const InviteForm& form,
                                                                 const std::vector<int>& rosterNumbers) {
  // Blank means empty or spaces only; fields are checked in a fixed order and only the first fault
  // is returned.
  const auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
  if (blank(form.email)) return std::pair<std::string, std::string>{"m.emailRequired", "Email requis."};
  if (blank(form.firstName)) return std::pair<std::string, std::string>{"m.firstNameRequired", "Prénom requis."};
  if (blank(form.lastName)) return std::pair<std::string, std::string>{"m.lastNameRequired", "Nom requis."};
  if (blank(form.birthDate))
    return std::pair<std::string, std::string>{"m.birthDateRequired", "Date de naissance requise."};
  // A new player's jersey must read as 0 to 99 and be absent from `rosterNumbers`, and the "{num}"
  // placeholder stays in the message for the caller to fill. An existing player needs a playerId
  // that reads as a jersey number.
  if (form.role == "player" && form.playerMode == "new") {
    const auto n = jerseyNumber(Json(form.jersey));
    if (!n || *n > 99)
      return std::pair<std::string, std::string>{"m.jerseyInvalid", "Numéro de maillot invalide (0–99)."};
    if (std::find(rosterNumbers.begin(), rosterNumbers.end(), *n) != rosterNumbers.end())
      return std::pair<std::string, std::string>{"m.jerseyExistsRoster", "Le numéro {num} existe déjà dans le roster."};
  } else if (form.role == "player" && !jerseyNumber(Json(form.playerId))) {
    return std::pair<std::string, std::string>{"m.pickRosterPlayer", "Sélectionnez un joueur du roster."};
  }
  if (form.role == "coach" && form.teamIds.empty())
    return std::pair<std::string, std::string>{"m.pickOneTeam", "Sélectionnez au moins une équipe."};
  return std::nullopt;
}

void putPlayerFields(Json& body, const std::string& license, const std::string& height, const std::string& position) {
  const std::string licence = trim(license);
  body["ffbbLicense"] = licence.empty() ? Json() : Json(licence);
  const auto h = jerseyNumber(Json(height));
  // The height goes through jerseyNumber, so only one to three digits are read: "181" gives 181,
  // while " 181" or "1.81" give null.
  body["height"] = h && *h >= 100 && *h <= 250 ? Json(*h) : Json();
  body["position"] = positions::isCanonical(position) ? Json(position) : Json();
}

Json inviteBody(const InviteForm& form, const std::string& clubId, const std::string& teamId) {
  Json body = {{"clubId", clubId},          {"email", form.email},         {"role", form.role},
               {"firstName", form.firstName}, {"lastName", form.lastName}, {"birthDate", form.birthDate},
               {"name", form.firstName + " " + form.lastName}};
  if (form.role == "player") {
    // The number is written back from the parsed value, so "07" is sent as "7"; text that does not
    // parse is sent unchanged.
    const auto n = jerseyNumber(Json(form.playerMode == "new" ? form.jersey : form.playerId));
    body["playerId"] = n ? std::to_string(*n) : form.playerId;
    putPlayerFields(body, form.license, form.height, form.position);
    body["teamId"] = teamId.empty() ? "seniors" : teamId;
  } else if (form.role == "coach") {
    body["teamIds"] = form.teamIds;
    body["subRole"] = form.subRole;
  } else {
    body["clubRole"] = form.clubRole;
  }
  return body;
}

}  // namespace troka::members
