#pragma once

#include <memory>
#include <string>

#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/NoticeConfig.h"
#include "pellora/Session.h"

namespace pellora {

// The signed-in user's notice settings, grouped by application id and group and addressed by key.
// The session proves the user; the requests themselves are not signed.
class INimbNoticeApi {
public:
    virtual ~INimbNoticeApi() {}

    // An empty group or a null key leaves that part of the question out.
    virtual void getNoticeConfig(const Session& session, long long appId, const std::string& group,
                                 const char* key, std::weak_ptr<INimbCallback<NoticeConfig>> callback) = 0;
    // Empty group, key or value are left out.
    virtual void setNoticeConfig(const Session& session, long long appId, const std::string& group,
                                 const std::string& key, const std::string& value,
                                 std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
