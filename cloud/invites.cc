/*
 * Builds and judges club invitations as plain JSON. inviteExpiry turns the several accepted forms
 * of `expiresAt` into an instant in microseconds, and inviteState combines that instant with the
 * `used` flag and invitedRole to decide whether an invitation can still be accepted.
 * invitationFromRequest checks an administrator's request and keeps only the fields that suit the
 * chosen role. memberFromInvite later reads those same fields back as text to build the member
 * document. invitationLink and invitationMail build the link and the French message that carry the
 * token; the caller passes the current time to inviteState.
 */
#include "cloud/invites.h"

#include <cstdio>
#include <ctime>

#include "cloud/email_address.h"
#include "cloud/field_checks.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

// 86,400,000,000 microseconds; added to a day's midnight to reach the next midnight, the first
// instant the invitation is no longer valid.
constexpr std::int64_t kMicrosPerDay = 24LL * 3600 * 1000000;

// Midnight UTC at the end of the given day, or nullopt for a day that does not exist.
std::optional<std::int64_t> endOfDay(int year, int month, int day) {
  // The result is treated as seconds, hence the scaling by a million. For 2020-01-01 this gives
  // midnight of 2 January in microseconds.
  const std::optional<std::int64_t> midnight = utcMidnight(year, month, day);
  if (!midnight) return std::nullopt;
  return *midnight * 1000000 + kMicrosPerDay;
}

// Reads `format` (three numbers) over the whole of `text`.
bool scanWhole(const std::string& text, const char* format, int& a, int& b, int& c) {
  // %n stores the count of characters read so far and does not count toward sscanf's return value,
  // so a full match returns exactly 3. Requiring `consumed` to equal the length rejects trailing
  // text such as "2026-03-31x".
  int consumed = 0;
  return std::sscanf(text.c_str(), format, &a, &b, &c, &consumed) == 3 &&
         static_cast<std::size_t>(consumed) == text.size();
}

// A missing key or a value that is not a string both read as "", so callers treat numbers,
// booleans and empty strings alike as absent.
std::string text(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Jersey numbers arrive as text or as numbers; they are kept as text.
std::string idText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // An integer 7 becomes "7"; floats, booleans, arrays and objects give "", which callers read as
  // "no value".
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  return "";
}

// Every refusal in this file uses kInvalidArgument; only the French message tells the cases apart.
Error refused(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

}  // namespace

std::optional<std::int64_t> inviteExpiry(const Json& value) {
  // A plain number is taken as milliseconds since the epoch and scaled to microseconds. For a
  // float the cast truncates toward zero.
  if (value.is_number_integer()) return value.get<std::int64_t>() * 1000;  // milliseconds
  if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>() * 1000);
  if (!value.is_string()) return std::nullopt;
  const std::string t = value.get<std::string>();
  // A full timestamp with a zone is tried first, so the forms below only apply when it fails.
  if (auto instant = parseTimestamp(t)) return instant;
  // A 19-character "2026-03-31T12:00:00" carries no zone; appending Z reads it as UTC.
  if (t.size() == 19 && t[10] == 'T') return parseTimestamp(t + "Z");  // no zone: UTC
  int a = 0, b = 0, c = 0;
  // Year-first form "2026-03-31" yields the end of 31 March. The length check keeps a date with
  // time text from reaching this branch.
  if (t.size() == 10 && scanWhole(t, "%4d-%2d-%2d%n", a, b, c)) return endOfDay(a, b, c);
  // Day-first form "31/12/2019": the first number is the day, so the arguments are swapped into
  // year, month, day.
  if (t.size() == 10 && scanWhole(t, "%2d/%2d/%4d%n", a, b, c)) return endOfDay(c, b, a);
  return std::nullopt;
}

// A missing or null role means "coach". A role of another type, or any text outside the three
// names, gives "", which callers treat as invalid.
std::string invitedRole(const Json& invite) {
  auto it = invite.find("role");
  if (it == invite.end() || it->is_null()) return "coach";
  const std::string role = it->is_string() ? it->get<std::string>() : "";
  return role == "admin" || role == "coach" || role == "player" ? role : "";
}

InviteState inviteState(const Json& invite, std::int64_t nowMicros) {
  // Checked before role and expiry, so an invitation that was used and has since expired still
  // reports kUsed.
  if (invite.value("used", false) == true) return InviteState::kUsed;
  if (invitedRole(invite).empty()) return InviteState::kInvalid;
  auto it = invite.find("expiresAt");
  if (it == invite.end() || it->is_null()) return InviteState::kValid;
  const auto expiry = inviteExpiry(*it);
  // The comparison is strict, so an invitation is already expired at the exact instant of its
  // expiry. An unreadable expiry gives nullopt and counts as expired.
  return expiry && nowMicros < *expiry ? InviteState::kValid : InviteState::kExpired;
}

Result<Json> invitationFromRequest(const Json& request) {
  if (!request.is_object()) return refused("Requête invalide.");
  const std::string email = lowerEmail(text(request, "email"));
  if (email.empty()) return refused("Email requis.");
  if (!validEmail(email)) return refused("Adresse e-mail invalide.");
  Json invite = {{"email", email}, {"role", invitedRole(request)}, {"used", false}};
  // invitedRole answered "" for an unknown role; a missing role already became "coach".
  if (invite["role"] == "") return refused("Rôle invalide : admin, coach ou player.");
  // Only non-empty string values are copied; other types are dropped without a refusal.
  for (const char* key : {"firstName", "lastName", "birthDate", "name"}) {
    if (!text(request, key).empty()) invite[key] = text(request, key);
  }
  const std::string role = invite["role"];
  if (role == "player") {
    // A null playerId is treated as absent. A value that idText cannot read, or an empty string,
    // refuses the whole request.
    if (request.contains("playerId") && !request["playerId"].is_null()) {
      const std::string playerId = idText(request["playerId"]);
      if (playerId.empty()) return refused("Numéro de joueur invalide.");
      invite["playerId"] = playerId;
    }
    // These are copied when they are text or integers (a height of 180 is stored as "180"), so
    // memberFromInvite can read them back as text. Other types are dropped without a refusal.
    for (const char* key : {"teamId", "ffbbLicense", "height", "position"}) {
      if (request.contains(key) && !idText(request[key]).empty())
        invite[key] = idText(request[key]);
    }
  } else if (role == "coach") {
    Json teams = Json::array();
    // Any entry that is not a non-empty string refuses the whole request. An empty or absent list
    // stores no `teamIds` at all.
    for (const Json& team : request.value("teamIds", Json::array())) {
      if (!team.is_string() || team.get<std::string>().empty())
        return refused("Liste d'équipes invalide.");
      teams.push_back(team);
    }
    if (!teams.empty()) invite["teamIds"] = std::move(teams);
    if (!text(request, "subRole").empty()) invite["subRole"] = text(request, "subRole");
  } else if (!text(request, "clubRole").empty()) {
    invite["clubRole"] = text(request, "clubRole");
  }
  return invite;
}

Json memberFromInvite(const Json& invite, const std::string& clubId, const std::string& email) {
  // The role is worked out again from the stored invitation, so a stored invitation without a role
  // yields a coach.
  const std::string role = invitedRole(invite);
  Json member = {{"role", role}, {"email", email}, {"clubId", clubId}};
  for (const char* key : {"firstName", "lastName", "birthDate"}) {
    if (!text(invite, key).empty()) member[key] = text(invite, key);
  }
  // An explicit `name` wins. Otherwise first and last names are joined with one space: "Léa" and
  // "Martin" give "Léa Martin", and a last name alone gives "Martin".
  std::string name = text(invite, "name");
  if (name.empty()) {
    name = text(invite, "firstName");
    const std::string last = text(invite, "lastName");
    if (!last.empty()) name += (name.empty() ? "" : " ") + last;
  }
  // `name` and `displayName` always get the same text.
  if (!name.empty()) member["name"] = member["displayName"] = name;

  if (role == "player") {
    const std::string playerId = text(invite, "playerId");
    const std::string teamId = text(invite, "teamId");
    // With a team, the link lives in that team's membership only, so it is never taken for
    // another team the account may join later.
    if (!teamId.empty()) {
      Json membership = {{"teamId", teamId}, {"role", "player"}};
      if (!playerId.empty()) membership["playerId"] = playerId;
      member["memberships"] = Json::array({membership});
    } else if (!playerId.empty()) {
      member["playerId"] = playerId;
    }
    // The licence is written under both `licenseNumber` and `ffbbLicense`.
    if (!text(invite, "ffbbLicense").empty())
      member["licenseNumber"] = member["ffbbLicense"] = text(invite, "ffbbLicense");
    for (const char* key : {"height", "position"}) {
      if (!text(invite, key).empty()) member[key] = text(invite, key);
    }
  } else if (role == "coach") {
    const Json teams = invite.value("teamIds", Json::array());
    if (!teams.empty()) {
      member["teamIds"] = teams;
      Json memberships = Json::array();
      // One coach membership per listed team: ["seniors"] gives
      // [{"teamId":"seniors","role":"coach"}].
      for (const Json& team : teams) memberships.push_back({{"teamId", team}, {"role", "coach"}});
      member["memberships"] = std::move(memberships);
    }
    if (!text(invite, "subRole").empty()) member["subRole"] = text(invite, "subRole");
  } else if (!text(invite, "clubRole").empty()) {
    member["clubRole"] = text(invite, "clubRole");
  }
  return member;
}

std::string invitationLink(const std::string& baseUrl, const std::string& token,
                           const std::string& clubId) {
  const char separator = baseUrl.find('?') == std::string::npos ? '?' : '&';
  return baseUrl + separator + "invite=" + token + "&club=" + clubId;
}

InvitationMail invitationMail(const std::string& clubName, const std::string& role,
                              const std::string& link) {
  // Any role other than "admin" or "player" is shown as coach.
  const std::string label = role == "admin"    ? "administrateur"
                            : role == "player" ? "joueur"
                                               : "coach";
  InvitationMail mail;
  mail.subject = "Invitation TROKA : " + clubName;
  // The seven days in the text match kInviteLifetimeMicros in the header; the two must be changed
  // together.
  mail.body = "Bonjour,\r\n\r\nVous êtes invité à rejoindre le club " + clubName +
              " sur TROKA en tant que " + label +
              ".\r\n\r\nOuvrez ce lien pour créer votre compte :\r\n" + link +
              "\r\n\r\nLe lien est valable 7 jours et ne sert qu'une fois. Ouvrez-le dans votre "
              "navigateur plutôt que depuis votre messagerie.\r\n\r\nSi vous n'attendiez pas "
              "cette invitation, ignorez ce message.";
  return mail;
}

}  // namespace troka::cloud
