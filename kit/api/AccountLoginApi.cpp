/*
 * Builds the sign-in requests as chains: call makes a signed builder for the HTTP method, the
 * middle steps add path, query, JSON members or headers, and a submit step ends the chain with the
 * callback. The submit variant decides what the caller gets, such as a bool, a record or plain
 * completion. A ticket travels as the member "ssid", while a session id goes through
 * encipheredSession or sessionHeader. Callbacks are weak pointers, so the caller must keep its
 * callback alive until the answer arrives.
 */
#include "api/AccountLoginApi.h"

#include "core/crypto/AesCipher.h"

namespace pellora {

AccountLoginApi::AccountLoginApi() = default;

AccountLoginApi::~AccountLoginApi() = default;

// The bool comes from comparing the answer's "result" member with "ok": an answer of
// {"result":"ok"} gives true.
void AccountLoginApi::serverOk(std::weak_ptr<INimbCallback<bool>> callback) {
    call(kGet).path("/api/server_ok").submitEquals(std::move(callback), "result", "ok", addressList());
}

void AccountLoginApi::signin(const std::string& account, const std::string& password,
                             std::weak_ptr<INimbCallback<Session>> callback) {
    // The call is kept in a local instead of one chain because the password must be enciphered
    // with the key of this very builder. Asking the configuration again could give another key
    // than the one that signs the request.
    ApiMethod method = call(kPost);
    // The service deciphers it with the same application secret.
    const std::string enciphered =
        aesEncryptBase64Url(password, method.builder().getKeyPair().getSecretKey());
    // The "encrypt" member marks the password as enciphered, so the two must change together.
    method.path("/api/signin").json("account", account).json("password", enciphered).json("encrypt", true);
    // The result object is made by hand because this submit also takes the collect flags; the
    // other methods here pass no flags.
    method.submit(std::make_unique<ApiTaskResultFromJson<Session>>(std::move(callback)), addressList(),
                  kSigninCollectFlags);
}

void AccountLoginApi::deleteSession(const std::string& sessionId, std::weak_ptr<INimbCallbackVoid> callback) {
    call(kDelete)
        .path("/api/session/")
        .encipheredSession(sessionId)
        .submitVoid(std::move(callback), addressList());
}

void AccountLoginApi::getAuthedUsers(const std::string& ticket,
                                     std::weak_ptr<INimbCallback<LoginUsersInfo>> callback) {
    call(kGet)
        .path("/api/v3/authed/users")
        .query("ssid", ticket)
        .submitRecord(std::move(callback), addressList());
}

// The session goes into a header and the ticket into the body. Both are plain strings, so swapped
// arguments would still compile.
void AccountLoginApi::bindAccount(const std::string& sessionId, const std::string& ticket,
                                  const std::string& authType, const char* email,
                                  std::weak_ptr<INimbCallbackVoid> callback) {
    call(kPost)
        .path("/api/v3/binding")
        .json("ssid", ticket)
        .json("auth_type", authType)
        .json("email", email)
        .sessionHeader(sessionId)
        .submitVoid(std::move(callback), addressList());
}

void AccountLoginApi::selectUser(const std::string& ticket, const std::string& userId, const char* checkType,
                                 std::weak_ptr<INimbCallback<AuthedUserInfo>> callback) {
    call(kPost)
        .path("/api/v3/authed/select_user")
        .json("ssid", ticket)
        .json("userid", userId)
        .json("check_type", checkType)
        .submitRecord(std::move(callback), addressList());
}

void AccountLoginApi::appLogin(const std::string& ticket, std::weak_ptr<INimbCallback<SessionExt>> callback) {
    call(kPost)
        .path("/api/v3/app/login")
        .json("ssid", ticket)
        .submitRecord(std::move(callback), addressList());
}

void AccountLoginApi::verifyAccount(const char* ticket, const std::string& account,
                                    const std::string& password, const char* keepOnline, const char* from,
                                    std::weak_ptr<INimbCallback<AccountVerify>> callback) {
    // Here keepOnline is text and is passed on as the caller gave it, while verifySms makes its
    // text from a bool.
    call(kPost)
        .path("/api/v3/account/verify")
        .json("ssid", ticket)
        .json("account", account)
        .json("password", password)
        .json("keeponline", keepOnline)
        .json("from", from)
        .submitRecord(std::move(callback), addressList());
}

void AccountLoginApi::verifyOAuth(const std::string& ticket, const std::string& userType,
                                  const std::string& accessToken, const std::string& thirdId,
                                  const std::string& macKey, const std::string& appId,
                                  const std::string& from,
                                  std::weak_ptr<INimbCallback<AccountVerify>> callback) {
    // From this method to the end of the file no address list is passed, so the default of the
    // submit method applies.
    call(kPost)
        .path("/api/v3/app/oauth/verify")
        .json("ssid", ticket)
        .json("utype", userType)
        .json("access_token", accessToken)
        .json("thirdid", thirdId)
        .json("mac_key", macKey)
        .json("app_id", appId)
        .json("from", from)
        .submitRecord(std::move(callback));
}

void AccountLoginApi::getTwiceVerifyStatus(const std::string& sessionId,
                                           std::weak_ptr<INimbCallback<TwiceVerifyStatus>> callback) {
    call(kGet)
        .path("/p/signin/login_twice_verify/status")
        .sessionHeader(sessionId)
        .submitRecord(std::move(callback));
}

void AccountLoginApi::getWechatRemminde(const std::string& sessionId,
                                        std::weak_ptr<INimbCallback<WechatRemminde>> callback) {
    call(kGet).path("/p/wechat/mp/sigin_remminde").sessionHeader(sessionId).submitRecord(std::move(callback));
}

void AccountLoginApi::sendSms(const std::string& phone, const std::string& action,
                              std::weak_ptr<INimbCallbackVoid> callback) {
    // The origin header repeats the server address that the builder was given, so both follow
    // getServer if it is overridden.
    call(kPost)
        .path("/p/sms")
        .json("phone", phone)
        .json("action", action)
        .header("origin", getServer())
        .submitVoid(std::move(callback));
}

void AccountLoginApi::verifySms(const std::string& ticket, const std::string& phone,
                                const std::string& smsCode, bool keepOnline, const std::string& from,
                                std::weak_ptr<INimbCallback<AccountVerify>> callback) {
    // The "keeponline" member is sent as the text "1" or "0", not as a JSON true or false;
    // keepOnline = false gives "0".
    call(kPost)
        .path("/api/v3/sms/verify")
        .json("ssid", ticket)
        .json("phone", phone)
        .json("smscode", smsCode)
        .json("keeponline", keepOnline ? "1" : "0")
        .json("from", from)
        .header("origin", getServer())
        .submitRecord(std::move(callback));
}

}  // namespace pellora
