/*
 * Sends the OAuth requests of applications, each as one chain from call to submitRecord, with the
 * answer read as a Session or an OAuthToken. Registering identifies the user by a ticket, sent as
 * "ssid"; the token requests carry the application's own id and key instead, besides the account
 * signature that the builder adds.
 */
#include "api/AccountOAuthApi.h"

namespace pellora {

namespace {

constexpr Addresses kAddressList = Addresses::kAddressList;

}  // namespace

AccountOAuthApi::AccountOAuthApi() = default;

AccountOAuthApi::~AccountOAuthApi() = default;

void AccountOAuthApi::oauthRegister(const std::string& ticket,
                                    std::weak_ptr<INimbCallback<Session>> callback) {
    call(kPost)
        .path("/api/v3/app/oauth/register")
        .json("ssid", ticket)
        .submitRecord(std::move(callback), kAddressList);
}

// The token paths lie directly under the server's root, not under "/api".
void AccountOAuthApi::getOAuthToken(const std::string& appId, const std::string& appKey,
                                    const std::string& code,
                                    std::weak_ptr<INimbCallback<OAuthToken>> callback) {
    call(kGet)
        .path("oauthapi/token")
        .query("grant_type", "authorization_code")
        .query("appid", appId)
        .query("appkey", appKey)
        .query("code", code)
        .submitRecord(std::move(callback), kAddressList);
}

// Answers with the same record as getOAuthToken, but it is a POST with id, key and refresh token
// in the JSON body, where getOAuthToken is a GET with its values in the query.
void AccountOAuthApi::refreshOAuthToken(const std::string& appId, const std::string& appKey,
                                        const std::string& refreshToken,
                                        std::weak_ptr<INimbCallback<OAuthToken>> callback) {
    call(kPost)
        .path("oauthapi/token/refresh")
        .json("appid", appId)
        .json("appkey", appKey)
        .json("refresh_token", refreshToken)
        .submitRecord(std::move(callback), kAddressList);
}

}  // namespace pellora
