// Accounts: sign-in, account changes and the identity token.
#include "base/log.h"
#include "core/cloud/client_errors.h"
#include "core/cloud/cloud_client.h"
#include "net/http_client.h"
#include "net/http_types.h"

namespace troka {

namespace {

// The identity token is renewed this long before it expires, so requests do not meet an expired
// token; for example, an `expiresIn` of 3600 s puts the refresh 55 minutes after sign-in.
constexpr std::int64_t kRefreshMarginMs = 5 * 60 * 1000;
// After a transport failure or a 5xx answer, the refresh is tried again after this delay, and the
// session is kept.
constexpr std::int64_t kRefreshRetryMs = 60 * 1000;

// Reads a count of seconds that may come as an integer or as a decimal string, so 3600 and "3600"
// both give 3600. A missing key, another JSON type or a string `std::stoll` cannot read gives
// `fallback`.
std::int64_t secondsField(const Json& reply, const char* key, std::int64_t fallback) {
  if (!reply.contains(key)) return fallback;
  const Json& v = reply[key];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (...) {
    }
  }
  return fallback;
}

}  // namespace

// Rebuilds the signed-in account from the cache at start. Only the user fields and the refresh
// token are stored, so `idToken` stays empty and `expiresAt` stays 0, which makes the first
// `getIdToken` do a refresh.
void CloudClient::restoreAccount() {
  auto stored = cache_->account();
  if (!stored) return;
  Account account;
  account.user.uid = stored->value("uid", "");
  account.user.email = stored->value("email", "");
  account.user.displayName = stored->value("displayName", "");
  account.user.photoUrl = stored->value("photoUrl", "");
  account.refreshToken = stored->value("refreshToken", "");
  // A record without a uid or a refresh token cannot yield a token, so it is ignored and the
  // client starts signed out.
  if (account.user.uid.empty() || account.refreshToken.empty()) return;
  account_ = std::move(account);  // the identity token is fetched when first needed
}

// Mirrors `account_` into the cache. With no account the stored record is cleared, so a restart is
// signed out. Only the refresh token is written, not the identity token or its expiry.
void CloudClient::saveAccount() {
  if (!account_) {
    cache_->putAccount(std::nullopt);
    return;
  }
  cache_->putAccount(Json{{"uid", account_->user.uid},
                          {"email", account_->user.email},
                          {"displayName", account_->user.displayName},
                          {"photoUrl", account_->user.photoUrl},
                          {"refreshToken", account_->refreshToken}});
}

std::optional<AuthUser> CloudClient::currentUser() const {
  if (!account_) return std::nullopt;
  return account_->user;
}

// The new callback first gets the current user in a posted call, then gets it again on each
// `notifyAuth`. The lookup at run time skips a callback whose id is no longer registered.
ListenerId CloudClient::onAuthStateChanged(
    std::function<void(const std::optional<AuthUser>&)> callback) {
  const ListenerId id = nextId_++;
  authListeners_[id] = std::move(callback);
  later([this, id] {
    auto it = authListeners_.find(id);
    if (it != authListeners_.end()) it->second(currentUser());
  });
  return id;
}

// Each callback gets its own posted call, and `currentUser()` is read when that call runs. Two
// quick changes can therefore both report the latest state.
void CloudClient::notifyAuth() {
  for (const auto& [id, callback] : authListeners_) {
    later([this, id = id] {
      auto it = authListeners_.find(id);
      if (it != authListeners_.end()) it->second(currentUser());
    });
  }
}

// Transport failures, non-200 statuses and bodies that are not JSON objects all become errors
// through `accountError`. Only a parsed object reaches `done`.
void CloudClient::accountRequest(const std::string& op, Json body,
                                 std::function<void(Result<Json>)> done) {
  net::ClientRequest request{"POST", url("/identitytoolkit.googleapis.com/v1/accounts:" + op)};
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = body.dump();
  http(std::move(request), [done](Result<net::ClientResponse> r) {
    if (!r) return done(accountError(nullptr, &r.error()));
    if (r->status != 200) return done(accountError(&*r));
    Json reply = Json::parse(r->body, nullptr, false);
    if (!reply.is_object()) return done(accountError(&*r));
    done(std::move(reply));
  });
}

// `switched` is true when no one was signed in or when the uid differs. Signing in again as the
// same user only replaces the tokens, without notifying listeners or re-authenticating the socket.
void CloudClient::adoptSignIn(const Json& reply, std::function<void(Result<AuthUser>)> done) {
  const bool switched = !account_ || account_->user.uid != reply.value("localId", "");
  Account account;
  account.user.uid = reply.value("localId", "");
  account.user.email = reply.value("email", "");
  account.user.displayName = reply.value("displayName", "");
  account.user.photoUrl = reply.value("photoUrl", "");
  account.idToken = reply.value("idToken", "");
  account.refreshToken = reply.value("refreshToken", "");
  // For example, `expiresIn` "3600" at now = 1,000,000 ms gives `expiresAt` 4,600,000. When the
  // field is absent, 3600 s is assumed.
  account.expiresAt = scheduler_.now() + 1000 * secondsField(reply, "expiresIn", 3600);
  account_ = std::move(account);
  saveAccount();
  scheduleTokenRefresh();
  if (switched) {
    notifyAuth();
    // Listen targets were authorised as the previous user, so `sendAuth` adds them again under the
    // new token.
    sendAuth();
    pump();  // writes this user left queued earlier
  }
  const AuthUser user = account_->user;
  // `done` is posted rather than called, so the caller gets its result only after this call has
  // returned.
  later([done, user] { done(user); });
}

void CloudClient::signIn(const std::string& email, const std::string& password,
                         std::function<void(Result<AuthUser>)> done) {
  accountRequest("signInWithPassword",
                 {{"email", email}, {"password", password}, {"returnSecureToken", true}},
                 [this, done](Result<Json> reply) {
                   if (!reply) return done(reply.error());
                   adoptSignIn(*reply, done);
                 });
}

void CloudClient::signUp(const std::string& email, const std::string& password,
                         std::function<void(Result<AuthUser>)> done) {
  accountRequest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}},
                 [this, done](Result<Json> reply) {
                   if (!reply) return done(reply.error());
                   adoptSignIn(*reply, done);
                 });
}

void CloudClient::sendPasswordReset(const std::string& email, Done done) {
  accountRequest("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", email}},
                 [done](Result<Json> reply) {
                   done(reply ? Status::Ok() : Status(reply.error()));
                 });
}

// The current token is fetched first. New tokens from the reply are adopted only when it carries
// `idToken`, and the old refresh token is kept if the reply has none.
void CloudClient::updatePassword(const std::string& newPassword, Done done) {
  getIdToken(false, [this, newPassword, done](Result<std::string> token) {
    if (!token) return done(token.error());
    accountRequest("update",
                   {{"idToken", *token}, {"password", newPassword}, {"returnSecureToken", true}},
                   [this, done](Result<Json> reply) {
                     if (!reply) return done(reply.error());
                     if (account_ && reply->contains("idToken")) {
                       account_->idToken = reply->value("idToken", "");
                       account_->refreshToken =
                           reply->value("refreshToken", account_->refreshToken);
                       account_->expiresAt =
                           scheduler_.now() + 1000 * secondsField(*reply, "expiresIn", 3600);
                       saveAccount();
                       scheduleTokenRefresh();
                     }
                     done(Status::Ok());
                   });
  });
}

void CloudClient::updateProfile(std::optional<std::string> displayName,
                                std::optional<std::string> photoUrl, Done done) {
  getIdToken(false, [this, displayName, photoUrl, done](Result<std::string> token) {
    if (!token) return done(token.error());
    // With `returnSecureToken` false no new tokens are expected, so only the local profile fields
    // change.
    Json body = {{"idToken", *token}, {"returnSecureToken", false}};
    if (displayName) body["displayName"] = *displayName;
    if (photoUrl) body["photoUrl"] = *photoUrl;
    accountRequest("update", body, [this, displayName, photoUrl, done](Result<Json> reply) {
      if (!reply) return done(reply.error());
      // The local copy changes only after the server accepts. An empty optional leaves its field
      // untouched both on the server and here.
      if (account_) {
        if (displayName) account_->user.displayName = *displayName;
        if (photoUrl) account_->user.photoUrl = *photoUrl;
        saveAccount();
      }
      done(Status::Ok());
    });
  });
}

void CloudClient::deleteUser(Done done) {
  getIdToken(false, [this, done](Result<std::string> token) {
    if (!token) return done(token.error());
    accountRequest("delete", {{"idToken", *token}}, [this, done](Result<Json> reply) {
      if (!reply) return done(reply.error());
      // Once the server has deleted the account, `signOut` clears the local account, its cache
      // record and the refresh timer, and re-authenticates the socket as signed out.
      signOut();
      done(Status::Ok());
    });
  });
}

// Does nothing when already signed out, so listeners are not notified twice.
void CloudClient::signOut() {
  if (!account_) return;
  account_.reset();
  saveAccount();
  if (tokenTimer_) {
    scheduler_.cancel(tokenTimer_);
    tokenTimer_ = 0;
  }
  notifyAuth();
  sendAuth();
}

void CloudClient::getIdToken(bool forceRefresh, std::function<void(Result<std::string>)> done) {
  // When signed out, the result is an empty token rather than an error. `onSocketOpen` then skips
  // the auth message, and `sendAuth` sends an empty token.
  if (!account_) {
    later([done] { done(std::string()); });
    return;
  }
  // The held token is reused only while it is present and not yet past `expiresAt`. Normally the
  // scheduled refresh has already renewed it five minutes earlier.
  if (!forceRefresh && !account_->idToken.empty() && account_->expiresAt > scheduler_.now()) {
    later([done, token = account_->idToken] { done(token); });
    return;
  }
  refreshToken(std::move(done));
}

// Requires `account_` to be set, which `getIdToken` and both timers check. Concurrent calls are
// joined: only the first sends a request, and every waiter gets that one answer.
void CloudClient::refreshToken(std::function<void(Result<std::string>)> done) {
  tokenWaiters_.push_back(std::move(done));
  if (tokenWaiters_.size() > 1) return;  // one refresh at a time; the others wait for it
  net::ClientRequest request{"POST", url("/securetoken.googleapis.com/v1/token")};
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.body = "grant_type=refresh_token&refresh_token=" + net::percentEncode(account_->refreshToken);
  // The uid is captured so that an answer arriving after a sign-out or a user switch is not
  // applied to another account.
  const std::string uid = account_->user.uid;
  http(std::move(request), [this, uid](Result<net::ClientResponse> r) {
    // The waiters are moved out before they are answered, so a refresh started meanwhile begins a
    // new group.
    auto waiters = std::move(tokenWaiters_);
    tokenWaiters_.clear();
    auto answer = [&](Result<std::string> result) {
      for (auto& waiter : waiters) {
        later([waiter, result] { waiter(result); });
      }
    };
    if (!account_ || account_->user.uid != uid) {
      return answer(makeError(ErrorCode::kUnauthenticated, "session terminée"));
    }
    // A transport error or a 5xx is treated as temporary: the session stays, a retry is set for
    // one minute later, and the waiters get the error.
    if (!r || r->status >= 500) {
      Error error = r ? accountError(&*r) : accountError(nullptr, &r.error());
      if (tokenTimer_) scheduler_.cancel(tokenTimer_);
      tokenTimer_ = scheduler_.after(Millis(kRefreshRetryMs), [this] {
        tokenTimer_ = 0;
        if (account_) refreshToken([](Result<std::string>) {});
      });
      return answer(error);
    }
    if (r->status != 200) {
      // The account is gone, disabled or its session revoked: sign out.
      Error error = accountError(&*r);
      log::warn("cloud", "session refusée par le serveur : " + error.message);
      signOut();
      return answer(error);
    }
    Json reply = Json::parse(r->body, nullptr, false);
    account_->idToken = reply.value("id_token", "");
    account_->refreshToken = reply.value("refresh_token", account_->refreshToken);
    account_->expiresAt = scheduler_.now() + 1000 * secondsField(reply, "expires_in", 3600);
    saveAccount();
    scheduleTokenRefresh();
    // A connected socket gets the new token at once, so the server keeps authorising targets after
    // the old token expires.
    if (socket_ && online_) socket_->send(Json{{"auth", account_->idToken}}.dump());
    answer(account_->idToken);
  });
}

// Replaces any pending refresh. For example, `expiresAt` = now + 3,600,000 gives a delay of
// 3,300,000 ms. An expiry closer than five minutes clamps the delay to 0, so the refresh runs at
// once.
void CloudClient::scheduleTokenRefresh() {
  if (tokenTimer_) scheduler_.cancel(tokenTimer_);
  tokenTimer_ = 0;
  if (!account_) return;
  const std::int64_t due = std::max<std::int64_t>(
      0, account_->expiresAt - kRefreshMarginMs - scheduler_.now());
  tokenTimer_ = scheduler_.after(Millis(due), [this] {
    tokenTimer_ = 0;
    if (account_) refreshToken([](Result<std::string>) {});
  });
}

}  // namespace troka
