/*
 * Holds a login session: its ids, signing key pair and login token. A session is built either from
 * known keys or from a login answer, and the parser goes through the same constructor before
 * adding what only the answer supplies.
 */
#include "pellora/Session.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

Session::Session() : firstlogin_(false) {}

// Leaves token_ and loginmode_ empty; only the JSON parser sets them.
Session::Session(const std::string& accessId, const std::string& secretKey, const std::string& jovSid,
                 const std::string& userId)
    : jov_sid_(jovSid), userid_(userId), keyPair_(accessId, secretKey), firstlogin_(false) {}

Session::Session(const Session& other) = default;
Session& Session::operator=(const Session& other) = default;
Session::~Session() = default;

Session Session::fromJsonObject(const JsonQtValue& json) {
    const std::string userId = text(json, "userid");
    const std::string jovSid = text(json, "jov_sid");
    const std::string secretKey = text(json, "secretkey");
    const std::string accessId = text(json, "accessid");
    // No text member is mandatory, so a successful parse does not prove that keys are present. All
    // four arguments are strings, so their order must match the constructor.
    Session session(accessId, secretKey, jovSid, userId);
    session.firstlogin_ = boolOr(json, "firstlogin");
    session.token_ = text(json, "token");
    session.loginmode_ = text(json, "loginmode");
    return session;
}

// The reference getters point into the session and must not outlive it.
const std::string& Session::getJovSid() const {
    return jov_sid_;
}
const std::string& Session::getUserId() const {
    return userid_;
}
const SignKeyPair& Session::getKeyPair() const {
    return keyPair_;
}
const std::string& Session::getLoginToken() const {
    return token_;
}
bool Session::isFirstLogin() const {
    return firstlogin_;
}

SessionExt::SessionExt() : changepwd(false) {}
SessionExt::SessionExt(const SessionExt& other) = default;
SessionExt& SessionExt::operator=(const SessionExt& other) = default;
SessionExt::~SessionExt() = default;

SessionExt SessionExt::fromJsonObject(const JsonQtValue& json) {
    SessionExt ext;
    ext.changepwd = boolOr(json, "changepwd");
    // An absent "session" is still handed to the session parser, as a null value, instead of being
    // skipped.
    alwaysNested(json, "session", ext.session);
    return ext;
}

}  // namespace pellora
