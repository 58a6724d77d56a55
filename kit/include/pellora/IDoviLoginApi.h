#pragma once

#include <memory>
#include <string>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/QrLoginInfo.h"
#include "pellora/Session.h"

namespace pellora {

// The document service's own sign-in operations. Every method returns at once; the answer reaches
// the callback on a kit worker thread.
class PELLORA_EXPORT IDoviLoginApi {
public:
    IDoviLoginApi();
    IDoviLoginApi(const IDoviLoginApi& other);
    IDoviLoginApi& operator=(const IDoviLoginApi& other) = default;
    virtual ~IDoviLoginApi();

    // Confirms a QR-code sign-in with this session. The code is not part of the request.
    virtual void qrcodeLogin(const Session& session, const std::string& code,
                             std::weak_ptr<INimbCallback<QrLoginInfo>> callback) = 0;
    virtual void logout(const Session& session, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // Delivers the session id the service exchanges the session for; an answer without one fails.
    virtual void ssoAuth(const Session& session, std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    // Delivers the address of a web page that opens with this session and then goes to
    // callbackUrl; an answer without one fails.
    virtual void getRedirectUrl(const Session& session, const std::string& callbackUrl,
                                std::weak_ptr<INimbCallback<std::string>> callback) = 0;
};

}  // namespace pellora
