/*
 * Implements the three invitation functions and the storage helpers behind them. checkInvite only
 * reads the invitation and club. acceptInvite and inviteMember run their checks inside
 * engine.commit's callback, against the documents that commit hands them, and answer only after it
 * succeeds. Invitations are stored under the SHA-256 of their token, so each lookup rehashes the
 * token from the request.
 */
#include "cloud/invite_functions.h"

#include <chrono>

#include "base/log.h"
#include "cloud/email_address.h"
#include "cloud/invites.h"
#include "cloud/tokens.h"
#include "wire/document_path.h"
#include "wire/plain_fields.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

// Shared by the missing-invitation and already-used cases, so the message alone does not tell them
// apart.
constexpr char kLinkInvalid[] = "Lien invalide ou déjà utilisé.";
constexpr char kClubMissing[] = "Club introuvable. Rouvrez le lien d'invitation.";

// A club id usable as one path segment.
bool validClubId(const std::string& clubId) {
  return !clubId.empty() && checkDocumentPath("clubs/" + clubId).ok();
}

Json plainFields(const std::optional<Document>& doc) {
  return doc ? fromWireFields(doc->fields) : Json::object();
}

Result<Json> checkInvite(Engine& engine, const Json& body, std::int64_t now) {
  const std::string clubId = textField(body, "clubId");
  const std::string token = textField(body, "inviteToken");
  // The caller is never consulted. An unusable club id or an empty token reads as "missing" rather
  // than an error, while storage errors are returned as errors.
  if (!validClubId(clubId) || token.empty()) return Json{{"status", "missing"}};
  auto invite = engine.get(invitePath(clubId, token));
  if (!invite) return invite.error();
  if (!*invite) return Json{{"status", "missing"}};
  auto club = engine.get("clubs/" + clubId);
  if (!club) return club.error();
  if (!*club) return Json{{"status", "club-missing"}};
  const Json fields = plainFields(*invite);
  switch (inviteState(fields, now)) {
    case InviteState::kUsed:
      return Json{{"status", "used"}};
    case InviteState::kExpired:
      return Json{{"status", "expired"}};
    case InviteState::kInvalid:
      return Json{{"status", "missing"}};
    case InviteState::kValid:
      break;
  }
  return Json{
      {"status", "valid"}, {"email", fields.value("email", "")}, {"role", invitedRole(fields)}};
}

Result<Json> acceptInvite(Engine& engine, const Caller& caller, const Json& body,
                          std::int64_t now) {
  // A caller without a uid is refused, since the uid names both the member and the index documents
  // written below.
  if (caller.uid.empty()) {
    return makeError(ErrorCode::kUnauthenticated, "Connectez-vous pour accepter l'invitation.");
  }
  const std::string clubId = textField(body, "clubId");
  const std::string token = textField(body, "inviteToken");
  if (!validClubId(clubId)) return makeError(ErrorCode::kInvalidArgument, kClubMissing);
  if (token.empty()) return makeError(ErrorCode::kNotFound, kLinkInvalid);

  const std::string invite = invitePath(clubId, token);
  const std::string club = "clubs/" + clubId;
  const std::string member = club + "/users/" + caller.uid;
  const std::string index = "user_clubs/" + caller.uid + "/clubs/" + clubId;
  std::string role;
  // All four paths are read by the commit and every check below runs on those reads, so the writes
  // rest on the state just checked. The club is only read to confirm it exists and is never
  // written.
  auto committed = engine.commit(
      {invite, club, member, index},
      [&](const CurrentDocuments& current,
          std::int64_t commitTime) -> Result<std::vector<Mutation>> {
        const auto& inviteDoc = current.at(invite);
        if (!inviteDoc) return makeError(ErrorCode::kNotFound, kLinkInvalid);
        const Json fields = plainFields(inviteDoc);
        // Expiry is judged against the request's `now`, while the written timestamps use the
        // commit's time.
        switch (inviteState(fields, now)) {
          case InviteState::kUsed:
            return makeError(ErrorCode::kAlreadyExists, kLinkInvalid);
          case InviteState::kExpired:
            return makeError(ErrorCode::kFailedPrecondition, "Cette invitation a expiré.");
          case InviteState::kInvalid:
            return makeError(ErrorCode::kFailedPrecondition,
                             "Invitation invalide. Demandez-en une nouvelle à l'administrateur "
                             "du club.");
          case InviteState::kValid:
            break;
        }
        if (!current.at(club)) return makeError(ErrorCode::kNotFound, kClubMissing);
        // Addresses compare after lowerEmail on both sides. An invitation without an email accepts
        // any account.
        const std::string invitedEmail = lowerEmail(fields.value("email", ""));
        if (!invitedEmail.empty() && invitedEmail != lowerEmail(caller.email)) {
          return makeError(ErrorCode::kPermissionDenied,
                           "Cette invitation est destinée à une autre adresse e-mail.");
        }
        if (current.at(member)) {
          return makeError(ErrorCode::kAlreadyExists, "Ce compte est déjà membre de ce club.");
        }
        // role is captured by reference and filled here, so the reply reads it only after a
        // successful commit.
        role = invitedRole(fields);
        Json memberFields =
            toWireFields(memberFromInvite(fields, clubId, lowerEmail(caller.email)));
        memberFields["joinedAt"] = timestampField(commitTime);
        Json indexFields = toWireFields({{"role", role}});
        indexFields["joinedAt"] = timestampField(commitTime);
        // The invitation is rewritten from its stored wire fields with used, usedBy and usedAt
        // added, so its other fields are kept.
        Json usedFields = inviteDoc->fields;
        usedFields["used"] = toWire(true);
        usedFields["usedBy"] = toWire(caller.uid);
        usedFields["usedAt"] = timestampField(commitTime);
        return std::vector<Mutation>{{member, std::move(memberFields), 0},
                                     {index, std::move(indexFields), 0},
                                     {invite, std::move(usedFields), inviteDoc->createTime}};
      });
  if (!committed) return committed.error();
  return Json{{"ok", true}, {"clubId", clubId}, {"role", role}};
}

Result<Json> inviteMember(Engine& engine, const MemberLookup& lookup, const InviteMailing& mailing,
                          const Caller& caller, const Json& body, std::int64_t now) {
  if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
  const std::string clubId = textField(body, "clubId");
  if (!validClubId(clubId)) return makeError(ErrorCode::kInvalidArgument, "Club manquant.");
  auto invite = invitationFromRequest(body);
  if (!invite) return invite.error();
  // Non-admins pass only with club-admin facts, or as coach of the invitation's teamId when
  // inviting a player. A demo role is refused either way, and an invitation without a teamId never
  // counts as coached.
  if (!caller.admin) {
    const MemberFacts facts = lookup(clubId, caller.uid);
    const std::string team = invite->value("teamId", "");
    const bool coachOfTeam = !team.empty() && facts.teamRole(team) == "coach";
    const bool allowed = facts.role != "demo" &&
                         (facts.clubAdmin() || ((*invite)["role"] == "player" && coachOfTeam));
    if (!allowed) {
      return makeError(ErrorCode::kPermissionDenied, "Action réservée à l'administrateur du club.");
    }
  }
  // Only the token's hash names the stored document. The raw token leaves only in the reply and
  // the link.
  const std::string token = newInviteToken();
  const std::string path = invitePath(clubId, token);
  const std::string club = "clubs/" + clubId;
  const Json stored = storedInviteFields(*invite, now, caller.uid);
  const std::string email = invite->value("email", "");
  const std::string link =
      mailing.appUrl.empty() ? "" : invitationLink(mailing.appUrl, token, clubId);
  // Mail is sent only when a link could be built and an outbox is present and enabled. This is
  // decided before the commit.
  const bool mailOn = !link.empty() && mailing.outbox && mailing.outbox->enabled();
  // now is in microseconds, so now / 1000 is milliseconds. For example, now =
  // 1,700,000,000,000,000 gives a mail id of "1700000000000-" followed by randomToken(6).
  const std::string mailId = std::to_string(now / 1000) + "-" + randomToken(6);
  Json mail;
  InvitationMail text;
  auto committed = engine.commit(
      {club, path},
      [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        if (!current.at(club)) return makeError(ErrorCode::kNotFound, "Club introuvable.");
        std::vector<Mutation> writes{{path, stored, 0}};
        if (mailOn) {
          const Json clubFields = plainFields(current.at(club));
          // The mail names the club by its name field when that is a string, else by its id. The
          // role shown defaults to "coach".
          const std::string clubName = clubFields.contains("name") && clubFields["name"].is_string()
                                           ? clubFields["name"].get<std::string>()
                                           : clubId;
          text = invitationMail(clubName, invite->value("role", "coach"), link);
          mail = {{"to", email},
                  {"kind", "INVITATION"},
                  {"clubId", clubId},
                  {"link", link},
                  {"subject", text.subject},
                  {"text", text.body},
                  {"createdAt", now / 1000}};
          writes.push_back({"__mail__/outbox/" + mailId, toWireFields(mail), 0});
        }
        return writes;
      });
  if (!committed) return committed.error();
  bool mailed = false;
  // The mail is posted only after the commit, so a failed send leaves the invitation and its
  // outbox record stored and just reports mailed false.
  if (mailOn) {
    const Status sent = mailing.outbox->post(mailId, mail, email, text.subject, text.body);
    mailed = sent.ok();
    if (!sent)
      log::warn("invites", "invitation mail for " + clubId + " not sent: " + sent.error().message);
  }
  Json reply = {{"ok", true},
                {"clubId", clubId},
                {"token", token},
                {"expiresAt", stored["expiresAt"]["timestampValue"]},
                {"mailed", mailed}};
  if (!link.empty()) reply["link"] = link;
  return reply;
}

}  // namespace

std::string invitePath(const std::string& clubId, const std::string& token) {
  return "clubs/" + clubId + "/invites/" + sha256Hex(token);
}

std::string newInviteToken() { return randomToken(32); }

Json storedInviteFields(const Json& invite, std::int64_t nowMicros, const std::string& invitedBy) {
  Json fields = toWireFields(invite);
  // Both timestamps derive from nowMicros, with expiresAt adding kInviteLifetimeMicros. An empty
  // invitedBy leaves that field out.
  fields["expiresAt"] = timestampField(nowMicros + kInviteLifetimeMicros);
  fields["createdAt"] = timestampField(nowMicros);
  if (!invitedBy.empty()) fields["invitedBy"] = toWire(invitedBy);
  return fields;
}

std::int64_t systemMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// engine is captured by reference, so it must outlive the registered functions. lookup and mailing
// are copied, and now() is called on each invocation.
void registerInviteFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                             InviteMailing mailing, Clock now) {
  registry.registerFunction("checkInvite", [&engine, now](const Caller&, const Json& body) {
    return checkInvite(engine, body, now());
  });
  registry.registerFunction("acceptInvite", [&engine, now](const Caller& caller, const Json& body) {
    return acceptInvite(engine, caller, body, now());
  });
  registry.registerFunction(
      "inviteMember", [&engine, lookup, mailing, now](const Caller& caller, const Json& body) {
        return inviteMember(engine, lookup, mailing, caller, body, now());
      });
}

}  // namespace troka::cloud
