/*
 * Turns the federation sync's JSON reply into a FederationReply, cutting the message to 500 bytes.
 */
#include "calendar/federation_reply.h"

#include <algorithm>

#include "wire/plain_fields.h"

namespace troka::calendar {
namespace {

int count(const Json& reply, const char* name) {
  // A count numberField does not find reads as 0. Any value is clamped to 0..1,000,000 before
  // narrowing to int.
  return static_cast<int>(std::clamp<std::int64_t>(numberField(reply, name).value_or(0), 0, 1'000'000));
}

}  // namespace

FederationReply readFederationReply(const Json& reply) {
  FederationReply out;
  if (!reply.is_object()) return out;
  out.success = boolField(reply, "success");
  out.message = textField(reply, "message").substr(0, 500);
  out.calendarCount = count(reply, "calendarCount");
  out.historyCreated = count(reply, "historyCreated");
  out.excludedByHistory = count(reply, "excludedByHistory");
  return out;
}

}  // namespace troka::calendar
