/*
 * Declares the user client, which offers lookups by id, by a list of ids and by nickname, plus the
 * configuration and a nickname change. Results come through weakly held callbacks, so the caller
 * owns them.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviUserInfoApi.h"

namespace pellora {

// The document service's user client. It keeps no state between calls; any thread may call it.
class DoviUserInfoApi : public DoviBaseApi, public IDoviUserInfoApi {
public:
    DoviUserInfoApi();
    ~DoviUserInfoApi() override;

    void getUserInfo(const Session& session, const std::string& userId,
                     std::weak_ptr<INimbCallback<DoviUserInfo>> callback) override;
    void getClientConfig(const Session& session,
                         std::weak_ptr<INimbCallback<ClientConfig>> callback) override;
    // The result is a vector with no link to the positions in userIds; match entries by their
    // contents.
    void getUsers(const Session& session, const std::vector<std::string>& userIds,
                  std::weak_ptr<INimbCallback<std::vector<DoviUserInfo>>> callback) override;
    void getUserByNickname(const Session& session, const std::string& nickname,
                           std::weak_ptr<INimbCallback<DoviUserInfo>> callback) override;
    // Reports completion only; call getUserInfo() to read the record afterwards.
    void setNickname(const Session& session, const std::string& nickname,
                     std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
