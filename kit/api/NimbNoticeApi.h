#pragma once

#include <memory>
#include <string>

#include "api/NoticeBaseApi.h"
#include "pellora/INimbNoticeApi.h"

namespace pellora {

// The notice service's client: the user's settings under "/p/setting", the session id in the
// cookie jov_sid. Stateless; any thread may call it.
class NimbNoticeApi : public NoticeBaseApi, public INimbNoticeApi {
public:
    NimbNoticeApi();
    ~NimbNoticeApi() override;

    void getNoticeConfig(const Session& session, long long appId, const std::string& group, const char* key,
                         std::weak_ptr<INimbCallback<NoticeConfig>> callback) override;
    void setNoticeConfig(const Session& session, long long appId, const std::string& group,
                         const std::string& key, const std::string& value,
                         std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
