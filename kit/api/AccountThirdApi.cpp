/*
 * Sends the requests that link outside accounts to the account service: trading a token for a
 * session, getting an authorization address, and signing in or binding with a third party's token.
 * Each is a single chain from call to a submit method, and none passes an address list, so the
 * default applies.
 */
#include "api/AccountThirdApi.h"

namespace pellora {

AccountThirdApi::AccountThirdApi() = default;

AccountThirdApi::~AccountThirdApi() = default;

void AccountThirdApi::exchangeSession(const std::string& exchangeToken,
                                      std::weak_ptr<INimbCallback<Session>> callback) {
    // The exchange token goes into the path as one segment, not into the query, and the new
    // session comes back as a record.
    call(kGet).path("/api/session/exchange").segment(exchangeToken).submitRecord(std::move(callback));
}

void AccountThirdApi::getOAuthUrl(const std::string& userType, const char* action, const char* cb,
                                  const char* ticket, const char* from,
                                  std::weak_ptr<INimbCallback<std::string>> callback) {
    // Every value is encoded, the user type too: it must not add or replace members of the query.
    call(kGet)
        .path("/api/v3/oauth/url")
        .query("keeponline", "1")
        .query("lt", "applogin")
        .queryEvenEmpty("utype", userType)
        .query("action", action)
        .query("cb", cb)
        .query("ssid", ticket)
        .query("from", from)
        .submitNonEmptyText(std::move(callback), "url");
}

void AccountThirdApi::oauthMobileLogin(const std::string&, const std::string& userType,
                                       const std::string& thirdId, const std::string& accessToken,
                                       const std::string& macKey, bool skipRegister,
                                       std::weak_ptr<INimbCallback<Session>> callback) {
    // No session is sent, since this call is what yields one; oauthBind sends nearly the same
    // members for a user who already has a session.
    call(kPost)
        .path("/api/v3/oauth/mobile")
        .json("utype", userType)
        .json("access_token", accessToken)
        .json("thirdid", thirdId)
        .json("mac_key", macKey)
        .json("skip_register", skipRegister)
        .submitRecord(std::move(callback));
}

void AccountThirdApi::oauthBind(const std::string& sessionId, const std::string& userType,
                                const std::string& thirdId, const std::string& accessToken,
                                const std::string& macKey,
                                std::weak_ptr<INimbCallback<std::string>> callback) {
    // The session is added by sessionMember, not by a header. The "result" text goes to the
    // callback as it is and is not compared with "ok" as in AccountLoginApi::serverOk, so the
    // caller must judge it.
    call(kPost)
        .path("/api/v3/oauth/bind")
        .sessionMember(sessionId)
        .json("utype", userType)
        .json("access_token", accessToken)
        .json("thirdid", thirdId)
        .json("mac_key", macKey)
        .submitText(std::move(callback), "result");
}

// Here the access token comes before the third-party id, the reverse of oauthBind. The answer's
// content is not handed on; the callback learns only how the call ended.
void AccountThirdApi::oauthNickname(const std::string& sessionId, const std::string& userType,
                                    const std::string& accessToken, const char* thirdId, const char* macKey,
                                    const char* appId, std::weak_ptr<INimbCallbackVoid> callback) {
    call(kPost)
        .path("/api/v3/oauth/nickname")
        .sessionMember(sessionId)
        .json("utype", userType)
        .json("access_token", accessToken)
        .json("thirdid", thirdId)
        .json("mac_key", macKey)
        .json("app_id", appId)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
