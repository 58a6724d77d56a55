/*
 * Plays the account service over HTTP for tests, answering from accounts, sessions, tickets and
 * sent SMS codes held in memory. A client reaches a session in two ways: signin takes an
 * enciphered password and opens one directly, while the password, OAuth and SMS verify routes hand
 * out a ticket that appLogin turns into a session. Later requests name the session by header, or
 * by its enciphered id in the path when deleting it. One non-recursive mutex guards the shared
 * state, so handlers hold it in short blocks and release it before calling helpers that lock for
 * themselves.
 */
#include "support/AccountStandIn.h"

#include <QJsonArray>
#include <QJsonObject>

#include "support/AccountUserStandIn.h"
#include "support/StandInCipher.h"
#include "support/StandInReplies.h"

namespace pellora::test {

namespace {

using replies::failure;
using replies::invalidSession;
using replies::missing;
using replies::ok;
using replies::qt;

constexpr char kSessionHeader[] = "JOV-Sid";
// Used both to register the DELETE route and to cut the id out of the path again, so the two must
// stay the same text.
constexpr char kSessionPath[] = "/api/session/";

}  // namespace

// Shared by signin, which sends it as the whole answer, and appLogin, which nests it under
// "session"; that is why it carries its own "result".
QJsonObject AccountStandIn::sessionRecord(const StandInSession& session) {
    return QJsonObject{{"result", "ok"},
                       {"jov_sid", qt(session.sessionId)},
                       {"userid", qt(session.userId)},
                       {"accessid", qt(session.accessId)},
                       {"secretkey", qt(session.secretKey)},
                       {"firstlogin", false},
                       {"loginmode", "password"}};
}

// The secret serves as app key pair and as cipher key for signin passwords and session ids. The
// expected origin starts as the service's own URL until setOrigin replaces it.
AccountStandIn::AccountStandIn(StandInService& service, const std::string& appAccessId,
                               const std::string& appSecret)
    : service_(service), appSecret_(appSecret), origin_(service.url()) {
    service_.addKeyPair(appAccessId, appSecret);
    using Self = AccountStandIn;
    // Wraps a member function as a plain handler. The closures keep a bare this, so the object
    // must stay alive and in place while the service can still call them.
    const auto bind = [this](StandInAnswer (Self::*handler)(const RecordedRequest&)) {
        return [this, handler](const RecordedRequest& request) { return (this->*handler)(request); };
    };
    service_.route("GET", "/api/server_ok", [](const RecordedRequest&) { return ok(); });
    service_.route("POST", "/api/signin", bind(&Self::signin));
    service_.route("GET", "/api/v3/authed/users", bind(&Self::authedUsers));
    service_.route("POST", "/api/v3/binding", bind(&Self::binding));
    service_.route("POST", "/api/v3/authed/select_user", bind(&Self::selectUser));
    service_.route("POST", "/api/v3/app/login", bind(&Self::appLogin));
    service_.route("POST", "/api/v3/account/verify", bind(&Self::verifyAccount));
    service_.route("POST", "/api/v3/app/oauth/verify", bind(&Self::verifyOAuth));
    service_.route("GET", "/p/signin/login_twice_verify/status", bind(&Self::twiceVerifyStatus));
    service_.route("GET", "/p/wechat/mp/sigin_remminde", bind(&Self::wechatRemminde));
    service_.route("POST", "/p/sms", bind(&Self::sendSms));
    service_.route("POST", "/api/v3/sms/verify", bind(&Self::verifySms));
    // Comes last because it is given *this, whose other members are initialised by now. addAccount
    // and issueSession dereference users_ without a check.
    users_ = std::make_unique<AccountUserStandIn>(*this, service_);
}

// Defined here because destroying users_ needs AccountUserStandIn as a complete type.
AccountStandIn::~AccountStandIn() = default;

AccountUserStandIn& AccountStandIn::users() {
    return *users_;
}

// The lock covers just the insertion, so addUserRoutes runs without it and can reach methods that
// lock. Duplicates are not rejected; lookups by name or id then return the account added first.
void AccountStandIn::addAccount(const StandInAccount& account) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        accounts_.push_back(account);
    }
    users_->addUserRoutes(account.userId);
}

// sendSms and verifySms compare the request's origin header with this text exactly, so a differing
// port or trailing slash is refused.
void AccountStandIn::setOrigin(const std::string& origin) {
    std::lock_guard<std::mutex> guard(lock_);
    origin_ = origin;
}

// Affects sessions issued afterwards. Those opened while it was off are stored and can be found,
// but get no routes when it is switched on later.
void AccountStandIn::setSessionRoutes(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    sessionRoutes_ = on;
}

// Copies the session out so the caller can use it after the lock is gone. An empty id is never
// found, and out is left untouched on failure.
bool AccountStandIn::findSession(const std::string& sessionId, StandInSession& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = sessions_.find(sessionId);
    if (sessionId.empty() || found == sessions_.end()) {
        return false;
    }
    out = found->second;
    return true;
}

// Sessions are keyed by session id, so finding one by access id takes a scan. An empty access id
// matches nothing.
bool AccountStandIn::findSessionByAccessId(const std::string& accessId, StandInSession& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [id, session] : sessions_) {
        if (!accessId.empty() && session.accessId == accessId) {
            out = session;
            return true;
        }
    }
    return false;
}

std::size_t AccountStandIn::sessionCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sessions_.size();
}

// Counts signin calls whose password matched. Neither this nor refusedSignins moves for malformed
// bodies, undecipherable passwords or the verify routes.
int AccountStandIn::acceptedSignins() const {
    std::lock_guard<std::mutex> guard(lock_);
    return accepted_;
}

int AccountStandIn::refusedSignins() const {
    std::lock_guard<std::mutex> guard(lock_);
    return refused_;
}

// Takes no lock itself: the caller must already hold lock_ and keep it while using the pointer,
// which points into accounts_. Locking here would deadlock callers such as signin. The same holds
// for accountById.
const StandInAccount* AccountStandIn::accountByName(const std::string& name) const {
    for (const StandInAccount& account : accounts_) {
        if (account.account == name) {
            return &account;
        }
    }
    return nullptr;
}

const StandInAccount* AccountStandIn::accountById(const std::string& userId) const {
    for (const StandInAccount& account : accounts_) {
        if (account.userId == userId) {
            return &account;
        }
    }
    return nullptr;
}

// The predicate runs with lock_ held, so it must not call back into methods that lock. The first
// match is copied to out.
bool AccountStandIn::findAccount(const std::function<bool(const StandInAccount&)>& match,
                                 StandInAccount& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const StandInAccount& account : accounts_) {
        if (match(account)) {
            out = account;
            return true;
        }
    }
    return false;
}

// Edits the stored account in place under the lock, so later requests see the new values. The
// callback must not call methods that lock; false means no account has this id.
bool AccountStandIn::changeAccount(const std::string& userId,
                                   const std::function<void(StandInAccount&)>& change) {
    std::lock_guard<std::mutex> guard(lock_);
    for (StandInAccount& account : accounts_) {
        if (account.userId == userId) {
            change(account);
            return true;
        }
    }
    return false;
}

// Must be called without lock_, which it takes itself. The session is stored before its routes
// exist, so a request arriving on a new route already finds it.
std::string AccountStandIn::issueSession(const std::string& userId) {
    StandInSession session{replies::randomHex(16), userId, replies::randomHex(12), replies::randomHex(20)};
    bool route = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        sessions_[session.sessionId] = session;
        // Copied under the lock so that the calls into the service and users_ below can run
        // without it.
        route = sessionRoutes_;
    }
    // The client names the session by its enciphered id; routes are exact paths, so each session
    // gets its own.
    if (route) {
        const std::string enciphered = StandInCipher::encipher(session.sessionId, appSecret_);
        service_.route("DELETE", kSessionPath + enciphered,
                       [this](const RecordedRequest& request) { return deleteSession(request); });
        users_->addSessionRoutes(session.sessionId, enciphered);
    }
    return session.sessionId;
}

// A ticket stands for a user whose identity was verified. The user id is stored as given, without
// checking that such an account exists.
std::string AccountStandIn::issueTicket(const std::string& userId) {
    const std::string ticket = replies::randomHex(12);
    std::lock_guard<std::mutex> guard(lock_);
    tickets_[ticket] = userId;
    return ticket;
}

// Looking a ticket up does not use it up, so one ticket can serve authedUsers, selectUser and
// appLogin in turn.
bool AccountStandIn::ticketUser(const std::string& ticket, std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = tickets_.find(ticket);
    if (found == tickets_.end()) {
        return false;
    }
    userId = found->second;
    return true;
}

bool AccountStandIn::sessionFromHeader(const RecordedRequest& request, StandInSession& out) const {
    const std::vector<std::string> values = request.headerValues(kSessionHeader);
    // Exactly one session header is required: none or a repeated one counts as no session. The
    // size test also keeps front() off an empty vector.
    return values.size() == 1 && findSession(values.front(), out);
}

StandInAnswer AccountStandIn::signin(const RecordedRequest& request) {
    QJsonObject body;
    if (!replies::bodyObject(request, body)) {
        return failure(400, "InvalidArgument", "the body is no JSON object");
    }
    // Needs the JSON boolean true; an absent member or the string "true" is refused.
    if (body.value("encrypt") != QJsonValue(true)) {
        return failure(400, "InvalidArgument", "the password must be enciphered");
    }
    std::string name;
    std::string enciphered;
    if (!replies::stringMember(body, "account", name)) {
        return missing("account");
    }
    if (!replies::stringMember(body, "password", enciphered)) {
        return missing("password");
    }
    std::string password;
    // A password that cannot be deciphered gives 400 and leaves the counters alone, unlike the 403
    // for a wrong one.
    if (!StandInCipher::decipher(enciphered, appSecret_, password)) {
        return failure(400, "InvalidPassword", "the password cannot be deciphered");
    }
    std::string userId;
    {
        // Comparison and counting share one lock. The user id is copied out because the account
        // pointer must not be used after the block, and the block must end before issueSession
        // locks again.
        std::lock_guard<std::mutex> guard(lock_);
        const StandInAccount* account = accountByName(name);
        if (account == nullptr || account->password != password) {
            ++refused_;
            return failure(403, "WrongPassword", "account or password is wrong");
        }
        ++accepted_;
        userId = account->userId;
    }
    StandInSession session;
    // issueSession returns just the id, so the full record with its access id and secret key is
    // fetched by it.
    findSession(issueSession(userId), session);
    return replies::object(sessionRecord(session));
}

StandInAnswer AccountStandIn::deleteSession(const RecordedRequest& request) {
    const std::string path = request.path();
    std::string sessionId;
    // The prefix is tested first, so substr is not reached with a path shorter than the 13
    // characters of "/api/session/". From "/api/session/AB" it passes "AB" to the cipher.
    if (path.compare(0, std::string(kSessionPath).size(), kSessionPath) != 0 ||
        !StandInCipher::decipher(path.substr(std::string(kSessionPath).size()), appSecret_, sessionId)) {
        return failure(400, "InvalidArgument", "the session id cannot be deciphered");
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The route outlives the session, so deleting the same one twice reaches this handler again
    // and gets the invalid session answer.
    if (sessions_.erase(sessionId) == 0) {
        return invalidSession();
    }
    return ok();
}

StandInAnswer AccountStandIn::authedUsers(const RecordedRequest& request) {
    std::string ticket;
    std::string userId;
    if (!replies::queryPair(request, "ssid", ticket)) {
        return missing("ssid");
    }
    // Done before taking lock_, because ticketUser locks it too.
    if (!ticketUser(ticket, userId)) {
        return failure(403, "InvalidTicket", "the ticket is not valid");
    }
    std::lock_guard<std::mutex> guard(lock_);
    const StandInAccount* account = accountById(userId);
    QJsonArray users;
    // The list holds just the ticket's user. If no account has that id, the entry is still sent,
    // with empty account and nickname.
    users.append(QJsonObject{{"userid", qt(userId)},
                             {"account", qt(account ? account->account : std::string())},
                             {"nickname", qt(account ? account->nickname : std::string())},
                             {"company_name", ""},
                             {"avatar_url", ""}});
    return replies::object(QJsonObject{{"result", "ok"}, {"need_register", false}, {"login_users", users}});
}

// Needs both a live session and a valid ticket, but records nothing. auth_type must be present as
// a string, and its value is not looked at.
StandInAnswer AccountStandIn::binding(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromHeader(request, session)) {
        return invalidSession();
    }
    QJsonObject body;
    std::string ticket;
    std::string authType;
    std::string userId;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "ssid", ticket) ||
        !replies::stringMember(body, "auth_type", authType)) {
        return missing("ssid or auth_type");
    }
    if (!ticketUser(ticket, userId)) {
        return failure(403, "InvalidTicket", "the ticket is not valid");
    }
    return ok();
}

StandInAnswer AccountStandIn::selectUser(const RecordedRequest& request) {
    QJsonObject body;
    std::string ticket;
    std::string userId;
    std::string ticketOwner;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "ssid", ticket) ||
        !replies::stringMember(body, "userid", userId)) {
        return missing("ssid or userid");
    }
    // The ticket must belong to the very user named in the body. ticketOwner is compared only once
    // the lookup has filled it.
    if (!ticketUser(ticket, ticketOwner) || ticketOwner != userId) {
        return failure(403, "InvalidTicket", "the ticket is not valid for this user");
    }
    std::lock_guard<std::mutex> guard(lock_);
    const StandInAccount* account = accountById(userId);
    return replies::object(QJsonObject{{"result", "ok"},
                                       {"phone", qt(account ? account->phone : std::string())},
                                       {"double_check_types", "sms"},
                                       {"auth_type_avaliable", true}});
}

// Exchanges a ticket for a session of the ticket's user. The ticket stays valid, so a repeated
// call opens a further session.
StandInAnswer AccountStandIn::appLogin(const RecordedRequest& request) {
    QJsonObject body;
    std::string ticket;
    std::string userId;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "ssid", ticket)) {
        return missing("ssid");
    }
    if (!ticketUser(ticket, userId)) {
        return failure(403, "InvalidTicket", "the ticket is not valid");
    }
    StandInSession session;
    findSession(issueSession(userId), session);
    return replies::object(
        QJsonObject{{"result", "ok"}, {"changepwd", false}, {"session", sessionRecord(session)}});
}

// Unlike signin, compares the password as it arrives, without deciphering, and answers with a
// ticket instead of a session.
StandInAnswer AccountStandIn::verifyAccount(const RecordedRequest& request) {
    QJsonObject body;
    std::string name;
    std::string password;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "account", name) ||
        !replies::stringMember(body, "password", password)) {
        return missing("account or password");
    }
    std::string userId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const StandInAccount* account = accountByName(name);
        if (account == nullptr || account->password != password) {
            return failure(403, "WrongPassword", "account or password is wrong");
        }
        userId = account->userId;
    }
    // issueTicket takes lock_, so this stands after the block that held it.
    return replies::object(QJsonObject{{"result", "ok"}, {"ssid", qt(issueTicket(userId))}});
}

StandInAnswer AccountStandIn::verifyOAuth(const RecordedRequest& request) {
    QJsonObject body;
    std::string thirdId;
    std::string token;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "thirdid", thirdId) ||
        !replies::stringMember(body, "access_token", token) || token.empty()) {
        return missing("thirdid or access_token");
    }
    // The other provider's id names the account here.
    std::string userId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const StandInAccount* account = accountById(thirdId);
        if (account == nullptr) {
            return failure(403, "UserNotFound", "no account is bound to this id");
        }
        userId = account->userId;
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"ssid", qt(issueTicket(userId))}});
}

StandInAnswer AccountStandIn::twiceVerifyStatus(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromHeader(request, session)) {
        return invalidSession();
    }
    // Apart from the user id the answer is fixed, whatever the account holds.
    return replies::object(QJsonObject{{"result", "ok"},
                                       {"userid", qt(session.userId)},
                                       {"twice_verify_status", "off"},
                                       {"qq_verify_status", "off"},
                                       {"wechat_verify_status", "on"}});
}

StandInAnswer AccountStandIn::wechatRemminde(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromHeader(request, session)) {
        return invalidSession();
    }
    // "open" is sent as the string "true", not as a JSON boolean.
    return replies::object(QJsonObject{{"result", "ok"}, {"open", "true"}});
}

StandInAnswer AccountStandIn::sendSms(const RecordedRequest& request) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (request.header("origin") != origin_) {
            return failure(403, "InvalidOrigin", "the origin is not allowed");
        }
    }
    QJsonObject body;
    std::string phone;
    std::string action;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "phone", phone) ||
        !replies::stringMember(body, "action", action)) {
        return missing("phone or action");
    }
    std::lock_guard<std::mutex> guard(lock_);
    // A repeated request for a phone replaces its action. The phone need not belong to an account
    // here; verifySms refuses an unknown one.
    smsSent_[phone] = action;
    return ok();
}

StandInAnswer AccountStandIn::verifySms(const RecordedRequest& request) {
    QJsonObject body;
    std::string phone;
    std::string code;
    std::string keepOnline;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "phone", phone) ||
        !replies::stringMember(body, "smscode", code) ||
        !replies::stringMember(body, "keeponline", keepOnline)) {
        return missing("phone, smscode or keeponline");
    }
    // The flag must be the text "0" or "1"; beyond this check it has no effect on the ticket.
    if (keepOnline != "0" && keepOnline != "1") {
        return failure(400, "InvalidArgument", "keeponline must be \"0\" or \"1\"");
    }
    std::string userId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (request.header("origin") != origin_) {
            return failure(403, "InvalidOrigin", "the origin is not allowed");
        }
        const bool sent = smsSent_.count(phone) != 0;
        const StandInAccount* owner = nullptr;
        // The loop runs on after a match, so if two accounts share a phone the one added last owns
        // it, whereas lookups by name or id take the first.
        for (const StandInAccount& account : accounts_) {
            if (account.phone == phone) {
                owner = &account;
            }
        }
        // A code never requested, a wrong code and a phone without an account all get the same
        // answer. The sent entry stays, so the right code can still follow a wrong one.
        if (!sent || code != kSmsCode || owner == nullptr) {
            return failure(403, "WrongSmsCode", "the code is wrong");
        }
        // Success uses the entry up: verifying this phone again needs a new sendSms call first.
        smsSent_.erase(phone);
        userId = owner->userId;
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"ssid", qt(issueTicket(userId))}});
}

}  // namespace pellora::test
