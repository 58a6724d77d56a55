/*
 * Asks the account service about users, their bindings and their sessions. Every method is one
 * chain: call makes the signed builder, the next steps add the path and the values, and a submit
 * variant names how the answer is read before it reaches the callback. Lookups by user id carry no
 * session and rest on the application's signature, while lookups for the signed-in user carry the
 * session in the path, a header or a cookie. The order of the path steps matters, since ids and
 * enciphered sessions stand between fixed pieces.
 */
#include "api/AccountQueryApi.h"

#include "core/json/JsonGetters.h"
#include "core/transport/NimbException.h"
#include "model/AccountTags.h"
#include "model/UpToken.h"

namespace pellora {

namespace {

// Passed by all methods here except getUnRegisterInfo and getAuthedUsers, which leave the choice
// to the default of submitRecord.
constexpr Addresses kAddressList = Addresses::kAddressList;

// The avatar upload token; a failure to read it names the answer.
std::string avatarUpToken(const JsonQtValue& answer) {
    // Whatever readUpToken throws is replaced by one exception type that carries the whole answer
    // as text. The first error's own message is lost, but the caller sees what the service really
    // sent.
    try {
        return readUpToken(answer);
    } catch (...) {
        throw NimbJsonException(jsonToString(answer));
    }
}

}  // namespace

AccountQueryApi::AccountQueryApi() = default;

AccountQueryApi::~AccountQueryApi() = default;

// The parser avatarUpToken is handed over as a function and runs on the answer later, so its
// exception arises while the answer is handled, not in this method.
void AccountQueryApi::getAvatarUpToken(const std::string& userId,
                                       std::weak_ptr<INimbCallback<std::string>> callback) {
    call(kGet)
        .path("/api/user")
        .segment(userId)
        .path("/avatar/uptoken")
        .submitParsed(std::move(callback), avatarUpToken, kAddressList);
}

// Sends the same request as getAvatarUpToken; only the reading of the answer differs, as an
// S3AuthInfo record instead of a single token.
void AccountQueryApi::getAvatarS3AuthInfo(const std::string& userId,
                                          std::weak_ptr<INimbCallback<S3AuthInfo>> callback) {
    call(kGet)
        .path("/api/user")
        .segment(userId)
        .path("/avatar/uptoken")
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getSessionRedirectUrl(const std::string& sessionId, const std::string& cb,
                                            std::weak_ptr<INimbCallback<std::string>> callback) {
    // The session goes into the path, while "cb" goes into the JSON body. The "url" member is read
    // with submitNonEmptyText, not with the submitText used for names, emails and phones.
    call(kPost)
        .path("/api/session/redirect")
        .encipheredSession(sessionId)
        .json("cb", cb)
        .submitNonEmptyText(std::move(callback), "url", kAddressList);
}

void AccountQueryApi::getMyProfile(const std::string& sessionId,
                                   std::weak_ptr<INimbCallback<UserProfile>> callback) {
    // The query asks for the "profile" attributes only, and no user id is sent: the session header
    // says whose profile it is.
    call(kGet)
        .path("/api/v3/mine")
        .query("attrs", "profile")
        .sessionHeader(sessionId)
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getUserInfo(const std::string& userId, bool withComesFrom,
                                  std::weak_ptr<INimbCallback<UserInfo>> callback) {
    // The flag is a query value here; checkAuth sends the same flag as a JSON member because it is
    // a POST.
    call(kGet)
        .path("/api/user")
        .segment(userId)
        .query("with_comes_from", withComesFrom)
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getCompanyName(long long companyId,
                                     std::weak_ptr<INimbCallback<std::string>> callback) {
    // The id is a number and goes to segment without being turned into text first. From the answer
    // only the "name" member is handed on.
    call(kGet).path("/api/company").segment(companyId).submitText(std::move(callback), "name", kAddressList);
}

void AccountQueryApi::getBindPhoneEmail(
    const std::string& userId, std::weak_ptr<INimbCallback<std::map<std::string, std::string>>> callback) {
    // The record type has to be named because the callback takes a map of strings, which does not
    // tell it. The submitRecord calls elsewhere find their type from the callback.
    call(kGet)
        .path("/api/v3/bind/status")
        .queryEvenEmpty("userid", userId)
        .submitRecords<PhoneEmail>(std::move(callback), kAddressList);
}

void AccountQueryApi::getVipInfo(const std::string& userId, std::weak_ptr<INimbCallback<VipInfo>> callback) {
    call(kGet).path("/api/users").segment(userId).submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getMyVips(const std::string& sessionId,
                                std::weak_ptr<INimbCallback<AccountVips>> callback) {
    // Tells the user by the session header, where getVipInfo looks up a given user id. The two
    // answers are different records, AccountVips and VipInfo.
    call(kGet)
        .path("/api/v3/mine/vips")
        .sessionHeader(sessionId)
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getSpaceInfo(const std::string& userId,
                                   std::weak_ptr<INimbCallback<SpaceInfo>> callback) {
    call(kGet).path("/api/space/user").segment(userId).submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getBindStatus(const std::string& sessionId,
                                    std::weak_ptr<INimbCallback<AccountBindStatus>> callback) {
    call(kGet)
        .path("/p/bind/status")
        .sessionHeader(sessionId)
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getBindEmail(const std::string& userId,
                                   std::weak_ptr<INimbCallback<std::string>> callback) {
    // The id stands between "/api/bind" and "/email"; getBindPhone differs only in the last piece
    // and in the member it reads.
    call(kGet)
        .path("/api/bind")
        .segment(userId)
        .path("/email")
        .submitText(std::move(callback), "email", kAddressList);
}

void AccountQueryApi::getBindPhone(const std::string& userId,
                                   std::weak_ptr<INimbCallback<std::string>> callback) {
    call(kGet)
        .path("/api/bind")
        .segment(userId)
        .path("/phone")
        .submitText(std::move(callback), "phone", kAddressList);
}

// Both the kind and the value are free strings, sent as two query values in this order; nothing
// here checks that the value fits the type.
void AccountQueryApi::checkBind(const std::string& type, const std::string& value,
                                std::weak_ptr<INimbCallback<GetByPhoneEmail>> callback) {
    call(kGet)
        .path("/api/v3/bind/check")
        .query("type", type)
        .query("value", value)
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getSessionDetail(const std::string& sessionId,
                                       std::weak_ptr<INimbCallback<UserProfile>> callback) {
    // Gives a UserProfile like getMyProfile, but names the session in enciphered form in the path
    // instead of in a header.
    call(kGet)
        .path("/api/session")
        .encipheredSession(sessionId)
        .path("/detail")
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getSession(const std::string& sessionId,
                                 std::weak_ptr<INimbCallback<Session>> callback) {
    call(kGet)
        .path("/api/session")
        .encipheredSession(sessionId)
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::forkSession(const std::string& sessionId,
                                  std::weak_ptr<INimbCallback<Session>> callback) {
    // Shares the path of getSession up to the session and adds "/fork". It is a POST, and the
    // answer is read as a Session too.
    call(kPost)
        .path("/api/session")
        .encipheredSession(sessionId)
        .path("/fork")
        .submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getIdentifyStatus(const std::string& userId,
                                        std::weak_ptr<INimbCallback<IdentifyStatus>> callback) {
    call(kGet).path("/api").segment(userId).path("/identity").submitRecord(std::move(callback), kAddressList);
}

void AccountQueryApi::getUnRegisterInfo(const std::string& ticket,
                                        std::weak_ptr<INimbCallback<UnRegisterInfo>> callback) {
    // The ticket is sent as "ssid", and the origin header carries the account server's own
    // address.
    call(kGet)
        .path("/api/v3/oauth/unregister/info/")
        .query("ssid", ticket)
        .header("origin", getServer())
        .submitRecord(std::move(callback));
}

void AccountQueryApi::getAuthedUsers(const std::string& ticket,
                                     std::weak_ptr<INimbCallback<AuthedUsers>> callback) {
    // AccountLoginApi has a method of the same name whose path lacks the last slash and whose
    // answer is read as LoginUsersInfo, so the two are not interchangeable.
    call(kGet).path("/api/v3/authed/users/").query("ssid", ticket).submitRecord(std::move(callback));
}

void AccountQueryApi::checkAuth(const std::string& sessionId, bool withComesFrom,
                                std::weak_ptr<INimbCallback<UserInfo>> callback) {
    // The only method here that sends the session as a cookie; the JSON body holds nothing but the
    // flag.
    call(kPost)
        .path("/p/auth/check/")
        .json("with_comes_from", withComesFrom)
        .sessionCookie(sessionId)
        .submitRecord(std::move(callback), kAddressList);
}

}  // namespace pellora
