#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/DoviUserInfo.h"
#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Session.h"

namespace pellora {

// The document service's users and its client configuration. Every method returns at once; the
// answer reaches the callback on a kit worker thread. Empty texts leave their query value or
// member out.
class PELLORA_EXPORT IDoviUserInfoApi {
public:
    IDoviUserInfoApi();
    IDoviUserInfoApi(const IDoviUserInfoApi& other);
    IDoviUserInfoApi& operator=(const IDoviUserInfoApi& other) = default;
    virtual ~IDoviUserInfoApi();

    virtual void getUserInfo(const Session& session, const std::string& userId,
                             std::weak_ptr<INimbCallback<DoviUserInfo>> callback) = 0;
    virtual void getClientConfig(const Session& session,
                                 std::weak_ptr<INimbCallback<ClientConfig>> callback) = 0;
    // The ids travel joined with ','; an id holding ',' throws NimbException before anything is
    // sent.
    virtual void getUsers(const Session& session, const std::vector<std::string>& userIds,
                          std::weak_ptr<INimbCallback<std::vector<DoviUserInfo>>> callback) = 0;
    virtual void getUserByNickname(const Session& session, const std::string& nickname,
                                   std::weak_ptr<INimbCallback<DoviUserInfo>> callback) = 0;
    // Sets the session's own user's nickname.
    virtual void setNickname(const Session& session, const std::string& nickname,
                             std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
