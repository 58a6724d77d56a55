#include "support/AccountUserStandIn.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <iterator>

#include "support/AccountStandIn.h"
#include "support/StandInReplies.h"

namespace pellora::test {

namespace {

using replies::failure;
using replies::invalidSession;
using replies::missing;
using replies::ok;
using replies::qt;

constexpr char kSessionHeader[] = "JOV-Sid";
// One fixed value for the vip, privilege and upload token answers, so they do not vary with the
// clock. It is a long long because that matches QJsonValue's qint64 constructor.
constexpr long long kExpiry = 1893456000;

// The members "/api/v3/mine" changes: texts, and the birth time as a number.
const char* const kMineTexts[] = {"nickname", "contact_phone", "postal", "contact_name", "address",
                                  "sex",      "job_title",     "job",    "hobbies"};

// A member that is absent or not a string gives an empty text, so callers that must tell these
// apart have to check first.
std::string text(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().toStdString();
}

// The membership appears twice, at the top level and as the one entry of "enabled". Change id,
// name and expiry in both places or the two will disagree.
QJsonObject vipRecord() {
    const QJsonObject enabled{{"memberid", 20}, {"expire_time", kExpiry}, {"name", "pellora gold"}};
    return QJsonObject{{"memberid", 20},
                       {"name", "pellora gold"},
                       {"expire_time", kExpiry},
                       {"has_ad", 0},
                       {"enabled", QJsonArray{enabled}}};
}

}  // namespace

// Registers the routes whose path is the same for every user. Their handlers learn who is asking
// from the request itself: a header, a cookie, a body member or a query pair, depending on the
// route.
AccountUserStandIn::AccountUserStandIn(AccountStandIn& accounts, StandInService& service)
    : accounts_(accounts), service_(service) {
    using Self = AccountUserStandIn;
    route("GET", "/api/v3/bind/status", &Self::bindPhoneEmail);
    route("GET", "/api/v3/bind/check", &Self::bindCheck);
    route("GET", "/api/v3/mine", &Self::myProfile);
    route("POST", "/api/v3/mine", &Self::updateMine);
    route("GET", "/api/v3/mine/vips", &Self::myVips);
    route("GET", "/p/bind/status", &Self::bindStatus);
    route("POST", "/p/auth/check", &Self::authCheck);
    route("GET", "/api/v3/oauth/unregister/info", &Self::unregisterInfo);
    route("GET", "/api/v3/oauth/url", &Self::oauthUrl);
    route("POST", "/api/v3/oauth/mobile", &Self::oauthMobile);
    route("POST", "/api/v3/oauth/bind", &Self::oauthBind);
    route("POST", "/api/v3/oauth/nickname", &Self::oauthNickname);
    route("POST", "/p/bind/phone/sms", &Self::bindPhoneSms);
    route("PUT", "/p/bind/phone", &Self::bindPhone);
    route("POST", "/p/bind/email", &Self::bindEmail);
    route("POST", "/api/v3/app/oauth/register", &Self::oauthRegister);
    route("GET", "/oauthapi/token", &Self::oauthToken);
    route("POST", "/oauthapi/token/refresh", &Self::oauthRefresh);
}

// Wraps a member function for the service. The lambda keeps the bare this pointer, so this object
// must still exist whenever the service runs the route.
void AccountUserStandIn::route(const std::string& method, const std::string& path, Handler handler) {
    service_.route(method, path,
                   [this, handler](const RecordedRequest& request) { return (this->*handler)(request); });
}

// For paths that already name their user or session. The id is copied into the lambda and handed
// to the handler, which therefore never has to parse it out of the path.
void AccountUserStandIn::route(const std::string& method, const std::string& path, UserHandler handler,
                               const std::string& id) {
    service_.route(method, path, [this, handler, id](const RecordedRequest& request) {
        return (this->*handler)(id, request);
    });
}

// Adds the paths of one user. The id goes into the path as it is and is also bound to the handler,
// so a request for an id that was not added here reaches none of these handlers.
void AccountUserStandIn::addUserRoutes(const std::string& userId) {
    using Self = AccountUserStandIn;
    route("GET", "/api/user/" + userId + "/avatar/uptoken", &Self::avatarUpTokenRoute, userId);
    route("POST", "/api/user/" + userId + "/avatar", &Self::updateAvatar, userId);
    route("GET", "/api/user/" + userId, &Self::userInfo, userId);
    route("GET", "/api/users/" + userId, &Self::vipInfo, userId);
    route("GET", "/api/space/user/" + userId, &Self::spaceInfo, userId);
    route("GET", "/api/bind/" + userId + "/email", &Self::boundEmail, userId);
    route("GET", "/api/bind/" + userId + "/phone", &Self::boundPhone, userId);
    route("GET", "/api/" + userId + "/identity", &Self::identity, userId);
}

// The path carries the enciphered form while the handler is bound to the plain session id, so
// nothing is deciphered when a request comes in. The handlers look the session up again each time:
// once it is deleted these routes remain but answer an invalid session.
void AccountUserStandIn::addSessionRoutes(const std::string& sessionId, const std::string& enciphered) {
    using Self = AccountUserStandIn;
    route("POST", "/api/session/redirect/" + enciphered, &Self::sessionRedirect, sessionId);
    route("GET", "/api/session/" + enciphered + "/detail", &Self::sessionDetail, sessionId);
    route("GET", "/api/session/" + enciphered, &Self::sessionItself, sessionId);
    route("POST", "/api/session/" + enciphered + "/fork", &Self::sessionFork, sessionId);
}

// The name is copied into the route, so the answer depends on no shared state and needs no lock.
void AccountUserStandIn::addCompany(long long companyId, const std::string& name) {
    service_.route("GET", "/api/company/" + std::to_string(companyId), [name](const RecordedRequest&) {
        return replies::object(QJsonObject{{"result", "ok"}, {"name", qt(name)}});
    });
}

// Makes a token that exchange() turns into a session of this user, once.
std::string AccountUserStandIn::issueExchangeToken(const std::string& userId) {
    const std::string token = replies::randomHex(12);
    {
        // The token is stored before its route exists, so the first request on the route already
        // finds it. The inner block releases lock_ before the service is called.
        std::lock_guard<std::mutex> guard(lock_);
        exchangeTokens_[token] = userId;
    }
    service_.route("GET", "/api/session/exchange/" + token,
                   [this, token](const RecordedRequest&) { return exchange(token); });
    return token;
}

// Adding the same application id again replaces its key. Codes and refresh tokens name the
// application by id, so they then go with the new key.
void AccountUserStandIn::addOAuthApp(const std::string& appId, const std::string& appKey) {
    std::lock_guard<std::mutex> guard(lock_);
    oauthApps_[appId] = appKey;
}

// Ties the code to both the application and the user. The application id is not looked up here:
// oauthToken checks it, so addOAuthApp may come before or after this call, as long as it precedes
// the token request.
std::string AccountUserStandIn::issueOAuthCode(const std::string& appId, const std::string& userId) {
    const std::string code = replies::randomHex(8);
    std::lock_guard<std::mutex> guard(lock_);
    oauthCodes_[code] = {appId, userId};
    return code;
}

// Stores someone who signed in elsewhere but has no account yet. The returned ticket can be read
// any number of times through unregisterInfo and is used up by oauthRegister.
std::string AccountUserStandIn::addUnregistered(const StandInUnregistered& who) {
    const std::string ticket = replies::randomHex(12);
    std::lock_guard<std::mutex> guard(lock_);
    unregistered_[ticket] = who;
    return ticket;
}

// The token last handed out by avatarUpTokenRoute for this user, or an empty string when none was
// asked for.
std::string AccountUserStandIn::avatarUpToken(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = upTokens_.find(userId);
    return found == upTokens_.end() ? std::string() : found->second;
}

// Exactly one header value is accepted: a request that sends the header twice is treated like one
// without a session. On success out holds a copy of the live session.
bool AccountUserStandIn::sessionFromHeader(const RecordedRequest& request, StandInSession& out) const {
    const std::vector<std::string> values = request.headerValues(kSessionHeader);
    return values.size() == 1 && accounts_.findSession(values.front(), out);
}

// The same proof taken from the jov_sid cookie, as authCheck expects it. A cookie naming a deleted
// session fails just like a missing cookie.
bool AccountUserStandIn::sessionFromCookie(const RecordedRequest& request, StandInSession& out) const {
    std::string sessionId;
    return replies::cookieValue(request, "jov_sid", sessionId) && accounts_.findSession(sessionId, out);
}

// The same proof taken from the parsed JSON body, so the caller has to read the body before it can
// know the session.
bool AccountUserStandIn::sessionFromBody(const QJsonObject& body, StandInSession& out) const {
    std::string sessionId;
    return replies::stringMember(body, "jov_sid", sessionId) && accounts_.findSession(sessionId, out);
}

bool AccountUserStandIn::account(const std::string& userId, StandInAccount& out) const {
    return accounts_.findAccount([&userId](const StandInAccount& a) { return a.userId == userId; }, out);
}

// Joins two sources: account name, nickname and phone come from the account, the rest from what
// updateMine, updateAvatar and bindEmail stored in profiles_. It takes lock_, so call it before
// locking.
QJsonObject AccountUserStandIn::userRecord(const StandInAccount& account) const {
    QJsonObject changed;
    {
        // Copies the stored profile and lets go of the lock before the record is built. A user who
        // changed nothing has no entry, which leaves the object empty.
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = profiles_.find(account.userId);
        if (found != profiles_.end()) {
            changed = found->second;
        }
    }
    QJsonObject user{{"userid", qt(account.userId)},
                     {"account", qt(account.account)},
                     {"nickname", qt(account.nickname)},
                     {"phonenumber", qt(account.phone)},
                     {"companyid", 0},
                     {"loginmode", "password"}};
    // Each of these members is present in the answer even if never set: a missing value turns into
    // an empty string.
    for (const char* name : {"email", "pic", "sex", "address", "postal"}) {
        user.insert(QLatin1String(name), changed.value(QLatin1String(name)).toString());
    }
    return user;
}

// The fuller record, for sessionDetail and myProfile: the user record plus role and an "extends"
// object holding the profile.
QJsonObject AccountUserStandIn::profileRecord(const StandInAccount& account) const {
    QJsonObject changed;
    {
        // This block must end before userRecord is called below, because that takes the same lock.
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = profiles_.find(account.userId);
        if (found != profiles_.end()) {
            changed = found->second;
        }
    }
    QJsonObject profile;
    for (const char* name : {"contact_phone", "contact_name", "job_title", "job"}) {
        profile.insert(QLatin1String(name), changed.value(QLatin1String(name)).toString());
    }
    // Stays a number in the answer; a user who never set it gets 0.
    profile.insert("birth_time", changed.value("birth_time").toInteger());
    // The service keeps hobbies as a list; the client sends them as one comma-separated text.
    QJsonArray hobbies;
    // Empty pieces are dropped but spaces are kept: "chess,,go" gives ["chess","go"], and "chess,
    // go" gives "chess" and " go". An unset value gives an empty list.
    for (const QString& hobby : changed.value("hobbies").toString().split(',', Qt::SkipEmptyParts)) {
        hobbies.append(hobby);
    }
    profile.insert("hobbies", hobbies);
    QJsonObject record = userRecord(account);
    // Here the login mode belongs inside "extends", so the top-level copy from userRecord is taken
    // out.
    record.remove("loginmode");
    record.insert("role", QJsonArray{"user"});
    record.insert("extends", QJsonObject{{"loginmode", "password"}, {"profile", profile}});
    return record;
}

// The password is optional in the binding requests. Left out, it passes; once the member is there,
// it has to be a string equal to the account's password.
bool AccountUserStandIn::passwordAllowed(const QJsonObject& body, const StandInAccount& account) const {
    std::string password;
    return !body.contains("password") ||
           (replies::stringMember(body, "password", password) && password == account.password);
}

// --- routes of one user ------------------------------------------------------------------------

StandInAnswer AccountUserStandIn::avatarUpTokenRoute(const std::string& userId, const RecordedRequest&) {
    // Each request makes a fresh token that replaces the user's earlier one, and avatarUpToken
    // lets a test compare it with what the client used.
    const std::string token = replies::randomHex(16);
    {
        std::lock_guard<std::mutex> guard(lock_);
        upTokens_[userId] = token;
    }
    // The object key is derived from the user id, for example "avatar/u1" for user u1, so it is
    // the same on every request.
    const QJsonObject upToken{{"token", qt(token)},
                              {"accesskey", "standin-avatar-access"},
                              {"secretkey", qt(replies::randomHex(12))},
                              {"sessiontoken", qt(replies::randomHex(12))},
                              {"bucket", "pellora-avatars"},
                              {"expires", kExpiry},
                              {"key", qt("avatar/" + userId)}};
    return replies::object(QJsonObject{{"result", "ok"}, {"uptoken", upToken}});
}

// Runs all checks before storing anything, so a refused request leaves the old picture in place.
// The picture then shows up in each record userRecord builds.
StandInAnswer AccountUserStandIn::updateAvatar(const std::string& userId, const RecordedRequest& request) {
    QJsonObject body;
    std::string bodyUser;
    std::string key;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "userid", bodyUser) ||
        !replies::stringMember(body, "key", key) || key.empty()) {
        return missing("userid or key");
    }
    // A missing member reads as undefined, which is not a double, so leaving one out gets the same
    // 400 as sending it as text.
    for (const char* number : {"height", "width", "x", "y"}) {
        if (!body.value(QLatin1String(number)).isDouble()) {
            return failure(400, "InvalidArgument", std::string(number) + " must be a number");
        }
    }
    // The user named in the body must be the one the path was registered for.
    if (bodyUser != userId) {
        return failure(403, "InvalidUser", "the body names another user");
    }
    const std::string pic = "https://pic.example.test/" + key;
    std::lock_guard<std::mutex> guard(lock_);
    // Creates the profile entry if this is the first thing the user changes; other stored members
    // stay as they are.
    profiles_[userId].insert("pic", qt(pic));
    return replies::object(QJsonObject{{"result", "ok"}, {"pic", qt(pic)}});
}

// The query pair is compulsory and must be exactly "true" or "false"; "1" is refused. Only "true"
// adds comes_from to the record.
StandInAnswer AccountUserStandIn::userInfo(const std::string& userId, const RecordedRequest& request) {
    std::string withComesFrom;
    if (!replies::queryPair(request, "with_comes_from", withComesFrom) ||
        (withComesFrom != "true" && withComesFrom != "false")) {
        return missing("with_comes_from");
    }
    StandInAccount found;
    if (!account(userId, found)) {
        return failure(404, "UserNotFound", "no such user");
    }
    QJsonObject user = userRecord(found);
    if (withComesFrom == "true") {
        user.insert("comes_from", "pellora");
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"user", user}});
}

// Fixed figures, the same for every user, which is why neither parameter is named.
StandInAnswer AccountUserStandIn::vipInfo(const std::string&, const RecordedRequest&) {
    const QJsonObject privilege{{"spid", "big-files"}, {"times", 3}, {"expire_time", kExpiry}};
    return replies::object(QJsonObject{{"result", "ok"},
                                       {"exp", 120},
                                       {"level", 3},
                                       {"wealth", 40},
                                       {"total_buy", 2},
                                       {"total_cost", 5000},
                                       {"vip", vipRecord()},
                                       {"privilege", QJsonArray{privilege}}});
}

// The three sizes have to agree: 1048576 used plus 1072693248 available makes the total of
// 1073741824. The large ones are LL so that they are stored as 64-bit integers.
StandInAnswer AccountUserStandIn::spaceInfo(const std::string&, const RecordedRequest&) {
    return replies::object(QJsonObject{
        {"result", "ok"}, {"used", 1048576}, {"available", 1072693248LL}, {"total", 1073741824LL}});
}

// The address comes out of userRecord because accounts have no email field of their own. A user
// without one gets an empty string, not a failure.
StandInAnswer AccountUserStandIn::boundEmail(const std::string& userId, const RecordedRequest&) {
    StandInAccount found;
    if (!account(userId, found)) {
        return failure(404, "UserNotFound", "no such user");
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"email", userRecord(found).value("email")}});
}

// Unlike the email, the phone is part of the account, so bindPhone's change is visible here at
// once.
StandInAnswer AccountUserStandIn::boundPhone(const std::string& userId, const RecordedRequest&) {
    StandInAccount found;
    if (!account(userId, found)) {
        return failure(404, "UserNotFound", "no such user");
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"phone", qt(found.phone)}});
}

// Describes a user who has not been verified, whoever asks.
StandInAnswer AccountUserStandIn::identity(const std::string&, const RecordedRequest&) {
    return replies::object(QJsonObject{
        {"result", "ok"}, {"idnumber", ""}, {"name", ""}, {"need_verify", true}, {"verified", 0}});
}

// --- routes of one session ---------------------------------------------------------------------

StandInAnswer AccountUserStandIn::sessionRedirect(const std::string& sessionId,
                                                  const RecordedRequest& request) {
    // The session is checked before the body, so a dead session is refused even if the body is
    // unreadable.
    StandInSession session;
    if (!accounts_.findSession(sessionId, session)) {
        return invalidSession();
    }
    QJsonObject body;
    std::string cb;
    // Without a page to go to there is no address to answer.
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "cb", cb)) {
        return ok();
    }
    // Keeps a query the page already has: "page?a=1" becomes "page?a=1&sso=...", while "page"
    // becomes "page?sso=...".
    const char separator = cb.find('?') == std::string::npos ? '?' : '&';
    return replies::object(
        QJsonObject{{"result", "ok"}, {"url", qt(cb + separator + "sso=" + replies::randomHex(8))}});
}

// Needs the session to be live and its account to exist. The order of the two tests matters, since
// the first fills in the user id that the second looks up.
StandInAnswer AccountUserStandIn::sessionDetail(const std::string& sessionId, const RecordedRequest&) {
    StandInSession session;
    StandInAccount found;
    if (!accounts_.findSession(sessionId, session) || !account(session.userId, found)) {
        return invalidSession();
    }
    return replies::object(profileRecord(found));
}

// Answers the record of the session already in use; no new session is issued, in contrast to
// sessionFork.
StandInAnswer AccountUserStandIn::sessionItself(const std::string& sessionId, const RecordedRequest&) {
    StandInSession session;
    if (!accounts_.findSession(sessionId, session)) {
        return invalidSession();
    }
    return replies::object(AccountStandIn::sessionRecord(session));
}

// Issues a second session for the same user and leaves the first one live, so both can be used
// afterwards.
StandInAnswer AccountUserStandIn::sessionFork(const std::string& sessionId, const RecordedRequest&) {
    StandInSession session;
    if (!accounts_.findSession(sessionId, session)) {
        return invalidSession();
    }
    StandInSession fork;
    // issueSession returns the new id, so the full session has to be fetched by it before a record
    // can be made.
    accounts_.findSession(accounts_.issueSession(session.userId), fork);
    return replies::object(AccountStandIn::sessionRecord(fork));
}

// --- routes of the user service ----------------------------------------------------------------

StandInAnswer AccountUserStandIn::bindPhoneEmail(const RecordedRequest& request) {
    // Asks about a user by id and needs no session. A phone or email that is not set is left out
    // of the answer altogether, whereas bindStatus sends both members regardless.
    std::string userId;
    StandInAccount found;
    if (!replies::queryPair(request, "userid", userId)) {
        return missing("userid");
    }
    if (!account(userId, found)) {
        return failure(404, "UserNotFound", "no such user");
    }
    const QJsonObject user = userRecord(found);
    QJsonObject answer{{"result", "ok"}};
    if (!found.phone.empty()) {
        answer.insert("phone", QJsonObject{{"value", qt(found.phone)}});
    }
    if (!user.value("email").toString().isEmpty()) {
        answer.insert("email", QJsonObject{{"value", user.value("email")}});
    }
    return replies::object(answer);
}

// The reverse question: which user a phone or email belongs to. Should several accounts match, the
// first one is answered.
StandInAnswer AccountUserStandIn::bindCheck(const RecordedRequest& request) {
    std::string type;
    std::string value;
    if (!replies::queryPair(request, "type", type) || !replies::queryPair(request, "value", value) ||
        (type != "phone" && type != "email")) {
        return missing("type or value");
    }
    std::map<std::string, QJsonObject> profiles;
    {
        // The match function below runs under the lock of accounts_. Working on a copy of the
        // profiles means it need not take lock_ there, so the two locks are never nested.
        std::lock_guard<std::mutex> guard(lock_);
        profiles = profiles_;
    }
    StandInAccount found;
    const bool bound = accounts_.findAccount(
        [&](const StandInAccount& a) {
            if (type == "phone") {
                return a.phone == value;
            }
            // Emails are kept in the profiles, so a user without a profile entry cannot match.
            const auto profile = profiles.find(a.userId);
            return profile != profiles.end() && text(profile->second, "email") == value;
        },
        found);
    if (!bound) {
        return failure(404, "NotBound", "nobody is bound to this " + type);
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"userid", qt(found.userId)}});
}

// The query is checked before the session: a request lacking both is told about attrs, not about
// its session.
StandInAnswer AccountUserStandIn::myProfile(const RecordedRequest& request) {
    std::string attrs;
    if (!replies::queryPair(request, "attrs", attrs) || attrs != "profile") {
        return missing("attrs=profile");
    }
    StandInSession session;
    StandInAccount found;
    if (!sessionFromHeader(request, session) || !account(session.userId, found)) {
        return invalidSession();
    }
    return replies::object(profileRecord(found));
}

// Needs a live session, but the vips are the same for everyone. The server time is fixed too and
// lies before the expiry in the vip record.
StandInAnswer AccountUserStandIn::myVips(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromHeader(request, session)) {
        return invalidSession();
    }
    return replies::object(
        QJsonObject{{"result", "ok"}, {"server_time", 1700000000}, {"vips", QJsonArray{vipRecord()}}});
}

// Lists phone, email and one member for each provider bound through oauthBind, named by its user
// type. Phone and email are present even when their values are empty.
StandInAnswer AccountUserStandIn::bindStatus(const RecordedRequest& request) {
    StandInSession session;
    StandInAccount found;
    if (!sessionFromHeader(request, session) || !account(session.userId, found)) {
        return invalidSession();
    }
    // Has to come before the guard below, since userRecord takes the same lock.
    const QJsonObject user = userRecord(found);
    QJsonObject answer{{"result", "ok"},
                       {"phone", QJsonObject{{"value", qt(found.phone)}}},
                       {"email", QJsonObject{{"value", user.value("email")}, {"status", "checked"}}}};
    std::lock_guard<std::mutex> guard(lock_);
    // Indexing adds an empty entry for a user with no bindings, which changes the map; the lock is
    // therefore needed even though this only answers a question.
    for (const auto& [userType, thirdId] : bindings_[session.userId]) {
        answer.insert(qt(userType), QJsonObject{{"nickname", qt(thirdId)}});
    }
    return replies::object(answer);
}

// Takes the session from the cookie and the flag as a JSON boolean. The text "true", which
// userInfo wants in its query, is refused here.
StandInAnswer AccountUserStandIn::authCheck(const RecordedRequest& request) {
    StandInSession session;
    StandInAccount found;
    if (!sessionFromCookie(request, session) || !account(session.userId, found)) {
        return invalidSession();
    }
    QJsonObject body;
    if (!replies::bodyObject(request, body) || !body.value("with_comes_from").isBool()) {
        return missing("with_comes_from (a JSON boolean)");
    }
    QJsonObject user = userRecord(found);
    if (body.value("with_comes_from").toBool()) {
        user.insert("comes_from", "pellora");
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"user", user}});
}

// Works in two passes, first checking every member and then storing them. With
// {"nickname":"Ann","birth_time":"x"} the birth time fails and the nickname stays unchanged.
StandInAnswer AccountUserStandIn::updateMine(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromHeader(request, session)) {
        return invalidSession();
    }
    QJsonObject body;
    if (!replies::bodyObject(request, body) || body.isEmpty()) {
        return missing("what to change");
    }
    for (auto member = body.begin(); member != body.end(); ++member) {
        const std::string name = member.key().toStdString();
        // Comparing against a std::string makes this a comparison of contents, not of pointers.
        const bool isText =
            std::find(std::begin(kMineTexts), std::end(kMineTexts), name) != std::end(kMineTexts);
        // Reads as: a known text must be a string; otherwise the member must be birth_time and a
        // number. Any other name fails.
        const bool valid =
            isText ? member.value().isString() : name == "birth_time" && member.value().isDouble();
        if (!valid) {
            return failure(400, "InvalidArgument", "member " + name + " is unknown or of the wrong type");
        }
    }
    // userRecord takes the nickname from the account, so putting it into the profile alone would
    // not show. This runs before lock_ is taken because changeAccount uses the other lock.
    if (body.contains("nickname")) {
        const std::string nickname = text(body, "nickname");
        accounts_.changeAccount(session.userId, [&nickname](StandInAccount& a) { a.nickname = nickname; });
    }
    std::lock_guard<std::mutex> guard(lock_);
    QJsonObject& profile = profiles_[session.userId];
    // Merges into what is stored: members sent now replace their old values, and those not sent
    // keep theirs.
    for (auto member = body.begin(); member != body.end(); ++member) {
        profile.insert(member.key(), member.value());
    }
    return ok();
}

// Remembers which phone the code went to, one per user: asking again for another phone makes the
// earlier one invalid. The account's phone does not change until bindPhone succeeds.
StandInAnswer AccountUserStandIn::bindPhoneSms(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromHeader(request, session)) {
        return invalidSession();
    }
    QJsonObject body;
    std::string action;
    std::string phone;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "action", action) ||
        !replies::stringMember(body, "phone", phone)) {
        return missing("action or phone");
    }
    std::lock_guard<std::mutex> guard(lock_);
    bindSms_[session.userId] = phone;
    return ok();
}

// Second step after bindPhoneSms. The phone must be the one the code was requested for, so a code
// asked for one number cannot bind another.
StandInAnswer AccountUserStandIn::bindPhone(const RecordedRequest& request) {
    StandInSession session;
    StandInAccount found;
    if (!sessionFromHeader(request, session) || !account(session.userId, found)) {
        return invalidSession();
    }
    QJsonObject body;
    std::string phone;
    std::string code;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "phone", phone) ||
        !replies::stringMember(body, "smscode", code)) {
        return missing("phone or smscode");
    }
    // Tested before the code, so a wrong password leaves the pending SMS usable for another try.
    if (!passwordAllowed(body, found)) {
        return failure(403, "WrongPassword", "account or password is wrong");
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto sent = bindSms_.find(session.userId);
        // Any of these fails with the same answer and keeps the pending entry: no SMS requested, a
        // different phone, or a wrong code.
        if (sent == bindSms_.end() || sent->second != phone || code != kBindSmsCode) {
            return failure(403, "WrongSmsCode", "the code is wrong");
        }
        // The code works once; binding again needs a new SMS. The block ends here so that lock_ is
        // free when the account is changed.
        bindSms_.erase(sent);
    }
    accounts_.changeAccount(session.userId, [&phone](StandInAccount& a) { a.phone = phone; });
    return ok();
}

// Binds in one step, without a code. The address is stored in the profile, where userRecord and
// bindCheck look for it.
StandInAnswer AccountUserStandIn::bindEmail(const RecordedRequest& request) {
    StandInSession session;
    StandInAccount found;
    if (!sessionFromHeader(request, session) || !account(session.userId, found)) {
        return invalidSession();
    }
    QJsonObject body;
    std::string email;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "email", email)) {
        return missing("email");
    }
    if (!passwordAllowed(body, found)) {
        return failure(403, "WrongPassword", "account or password is wrong");
    }
    std::lock_guard<std::mutex> guard(lock_);
    profiles_[session.userId].insert("email", qt(email));
    return ok();
}

// --- routes of other providers and of OAuth ----------------------------------------------------

StandInAnswer AccountUserStandIn::unregisterInfo(const RecordedRequest& request) {
    {
        // The allowed origin belongs to the sign-in side and is guarded by that object's lock. The
        // block releases it before lock_ is taken further down.
        std::lock_guard<std::mutex> guard(accounts_.lock_);
        if (request.header("origin") != accounts_.origin_) {
            return failure(403, "InvalidOrigin", "the origin is not allowed");
        }
    }
    std::string ticket;
    if (!replies::queryPair(request, "ssid", ticket)) {
        return missing("ssid");
    }
    // The ticket is read but not removed, so the client can show this information first and still
    // register with the same ticket.
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = unregistered_.find(ticket);
    if (found == unregistered_.end()) {
        return failure(403, "InvalidTicket", "the ticket is not valid");
    }
    return replies::object(QJsonObject{{"result", "ok"},
                                       {"nickname", qt(found->second.nickname)},
                                       {"avatar", qt(found->second.avatar)},
                                       {"auth_type", qt(found->second.authType)}});
}

// keeponline and lt must have exactly these values, while utype may name any provider. The page
// address is built from utype and carries the request's query along.
StandInAnswer AccountUserStandIn::oauthUrl(const RecordedRequest& request) {
    std::string keepOnline;
    std::string loginType;
    std::string userType;
    if (!replies::queryPair(request, "keeponline", keepOnline) ||
        !replies::queryPair(request, "lt", loginType) || !replies::queryPair(request, "utype", userType) ||
        keepOnline != "1" || loginType != "applogin") {
        return missing("keeponline=1, lt=applogin or utype");
    }
    // No provider, no page.
    if (userType.empty()) {
        return ok();
    }
    return replies::object(QJsonObject{
        {"result", "ok"}, {"url", qt("https://signin.example.test/" + userType + "?" + request.query())}});
}

// Signs in with another provider's id. skip_register must be a boolean, but its value changes
// nothing: an unknown id is refused either way and no account is created.
StandInAnswer AccountUserStandIn::oauthMobile(const RecordedRequest& request) {
    QJsonObject body;
    std::string thirdId;
    std::string token;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "thirdid", thirdId) ||
        !replies::stringMember(body, "access_token", token) || token.empty() ||
        !body.value("skip_register").isBool()) {
        return missing("thirdid, access_token or skip_register (a JSON boolean)");
    }
    // The other provider's id names the account here.
    StandInAccount found;
    if (!account(thirdId, found)) {
        return failure(403, "UserNotFound", "no account is bound to this id");
    }
    StandInSession session;
    // The session is issued first and then read back by its id, because the record needs its key
    // pair as well.
    accounts_.findSession(accounts_.issueSession(found.userId), session);
    return replies::object(AccountStandIn::sessionRecord(session));
}

// The session proof is a body member, so a body that cannot be read is answered as an invalid
// session.
StandInAnswer AccountUserStandIn::oauthBind(const RecordedRequest& request) {
    QJsonObject body;
    StandInSession session;
    if (!replies::bodyObject(request, body) || !sessionFromBody(body, session)) {
        return invalidSession();
    }
    std::string userType;
    std::string thirdId;
    std::string token;
    if (!replies::stringMember(body, "utype", userType) || !replies::stringMember(body, "thirdid", thirdId) ||
        !replies::stringMember(body, "access_token", token) || token.empty()) {
        return missing("utype, thirdid or access_token");
    }
    std::lock_guard<std::mutex> guard(lock_);
    // One id per provider type: binding the same type again replaces the former id, while other
    // types are untouched.
    bindings_[session.userId][userType] = thirdId;
    return ok();
}

// Succeeds only after oauthBind has bound this provider type to the session's user. The token must
// be sent, but is not tested for being empty as it is there.
StandInAnswer AccountUserStandIn::oauthNickname(const RecordedRequest& request) {
    QJsonObject body;
    StandInSession session;
    if (!replies::bodyObject(request, body) || !sessionFromBody(body, session)) {
        return invalidSession();
    }
    std::string userType;
    std::string token;
    if (!replies::stringMember(body, "utype", userType) ||
        !replies::stringMember(body, "access_token", token)) {
        return missing("utype or access_token");
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (bindings_[session.userId].count(userType) == 0) {
        return failure(403, "NotBound", "the account is not bound to " + userType);
    }
    return ok();
}

// Turns a ticket from addUnregistered into an account and signs it in.
StandInAnswer AccountUserStandIn::oauthRegister(const RecordedRequest& request) {
    QJsonObject body;
    std::string ticket;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "ssid", ticket)) {
        return missing("ssid");
    }
    StandInUnregistered who;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = unregistered_.find(ticket);
        if (found == unregistered_.end()) {
            return failure(403, "InvalidTicket", "the ticket is not valid");
        }
        // Copied before the erase, which destroys the stored entry. Finding and removing the
        // ticket under one lock means that two requests with the same ticket cannot both register.
        who = found->second;
        unregistered_.erase(found);
    }
    const std::string userId = "u" + replies::randomHex(6);
    // The new account has no name, password or phone, just an id and the nickname from the ticket.
    // It is added before the session is issued, so the session's user can be found.
    accounts_.addAccount({"", "", userId, who.nickname, ""});
    StandInSession session;
    accounts_.findSession(accounts_.issueSession(userId), session);
    return replies::object(AccountStandIn::sessionRecord(session));
}

// Last step of oauthToken and oauthRefresh. It takes lock_, so both let go of it before calling.
StandInAnswer AccountUserStandIn::grantToken(const std::string& appId, const std::string& userId) {
    const std::string access = replies::randomHex(16);
    const std::string refresh = replies::randomHex(16);
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The refresh token is stored with its application and user for oauthRefresh to check. The
        // access token is handed out without being recorded.
        refreshTokens_[refresh] = {appId, userId};
    }
    const QJsonObject token{
        {"access_token", qt(access)}, {"refresh_token", qt(refresh)}, {"expires_in", 7200}};
    return replies::object(QJsonObject{{"result", "ok"}, {"token", token}});
}

// Swaps a code from issueOAuthCode for a token pair.
StandInAnswer AccountUserStandIn::oauthToken(const RecordedRequest& request) {
    std::string grant;
    std::string appId;
    std::string appKey;
    std::string code;
    if (!replies::queryPair(request, "grant_type", grant) || grant != "authorization_code" ||
        !replies::queryPair(request, "appid", appId) || !replies::queryPair(request, "appkey", appKey) ||
        !replies::queryPair(request, "code", code)) {
        return missing("grant_type=authorization_code, appid, appkey or code");
    }
    std::string userId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto app = oauthApps_.find(appId);
        const auto granted = oauthCodes_.find(code);
        // The application is judged before the code, so a wrong key gives 401 whatever the code
        // is, and the code is not used up.
        if (app == oauthApps_.end() || app->second != appKey) {
            return failure(401, "InvalidApp", "the application or its key is wrong");
        }
        // A code works for the application it was issued to: if B presents A's code with B's own
        // correct key, it gets 403 and A can still use the code.
        if (granted == oauthCodes_.end() || granted->second.first != appId) {
            return failure(403, "InvalidCode", "the code is not valid");
        }
        userId = granted->second.second;
        // Takes the user id out first, as erasing invalidates the iterator. After this the code
        // cannot be used again.
        oauthCodes_.erase(granted);
    }
    return grantToken(appId, userId);
}

// Same checks and order as oauthToken, but the values come from the JSON body and the refresh
// token takes the place of the code.
StandInAnswer AccountUserStandIn::oauthRefresh(const RecordedRequest& request) {
    QJsonObject body;
    std::string appId;
    std::string appKey;
    std::string refresh;
    if (!replies::bodyObject(request, body) || !replies::stringMember(body, "appid", appId) ||
        !replies::stringMember(body, "appkey", appKey) ||
        !replies::stringMember(body, "refresh_token", refresh)) {
        return missing("appid, appkey or refresh_token");
    }
    std::string userId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto app = oauthApps_.find(appId);
        const auto granted = refreshTokens_.find(refresh);
        if (app == oauthApps_.end() || app->second != appKey) {
            return failure(401, "InvalidApp", "the application or its key is wrong");
        }
        if (granted == refreshTokens_.end() || granted->second.first != appId) {
            return failure(403, "InvalidToken", "the refresh token is not valid");
        }
        userId = granted->second.second;
        // Each refresh token works once: the answer carries a new one, and the client has to use
        // that next time.
        refreshTokens_.erase(granted);
    }
    return grantToken(appId, userId);
}

// Runs for the route issueExchangeToken added. The route outlives the token, so a second request
// still arrives here and is refused because the entry is gone.
StandInAnswer AccountUserStandIn::exchange(const std::string& token) {
    std::string userId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = exchangeTokens_.find(token);
        if (found == exchangeTokens_.end()) {
            return failure(403, "InvalidToken", "the exchange token was used");
        }
        userId = found->second;
        exchangeTokens_.erase(found);
    }
    StandInSession session;
    accounts_.findSession(accounts_.issueSession(userId), session);
    return replies::object(AccountStandIn::sessionRecord(session));
}

}  // namespace pellora::test
