#pragma once

#include <memory>
#include <string>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviLoginApi.h"

namespace pellora {

// The document service's sign-in client. It keeps no state between calls; any thread may call it.
class DoviLoginApi : public DoviBaseApi, public IDoviLoginApi {
public:
    DoviLoginApi();
    ~DoviLoginApi() override;

    void qrcodeLogin(const Session& session, const std::string& code,
                     std::weak_ptr<INimbCallback<QrLoginInfo>> callback) override;
    void logout(const Session& session, std::weak_ptr<INimbCallbackVoid> callback) override;
    void ssoAuth(const Session& session, std::weak_ptr<INimbCallback<std::string>> callback) override;
    void getRedirectUrl(const Session& session, const std::string& callbackUrl,
                        std::weak_ptr<INimbCallback<std::string>> callback) override;
};

}  // namespace pellora
