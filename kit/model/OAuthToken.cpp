/*
 * Reads an access token, its refresh token and its lifetime from the object wrapped under "token".
 */
#include "pellora/OAuthToken.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

OAuthToken::OAuthToken() : expires_in(0) {}
OAuthToken::OAuthToken(const OAuthToken& other) = default;
OAuthToken& OAuthToken::operator=(const OAuthToken& other) = default;
OAuthToken::~OAuthToken() = default;

OAuthToken OAuthToken::fromJsonObject(const JsonQtValue& json) {
    const JsonQtValue token = unwrap(json, "token");
    OAuthToken result;
    // An absent token text becomes an empty string and not a failure, so callers must test for
    // empty before using it.
    result.access_token = text(token, "access_token");
    result.refresh_token = text(token, "refresh_token");
    result.expires_in = int64Or(token, "expires_in");
    return result;
}

}  // namespace pellora
