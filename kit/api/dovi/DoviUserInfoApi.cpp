/*
 * Reads user records and the client configuration, and sets a nickname. Four of the calls share
 * the path /api/users and are told apart by the HTTP verb and by where the argument goes: a path
 * segment, a query value or the body. Changing either one turns a call into a different request.
 */
#include "api/dovi/DoviUserInfoApi.h"

#include "model/DocumentV1FileTags.h"

namespace pellora {

IDoviUserInfoApi::IDoviUserInfoApi() = default;
IDoviUserInfoApi::IDoviUserInfoApi(const IDoviUserInfoApi&) = default;
IDoviUserInfoApi::~IDoviUserInfoApi() = default;

DoviUserInfoApi::DoviUserInfoApi() = default;

DoviUserInfoApi::~DoviUserInfoApi() = default;

void DoviUserInfoApi::getUserInfo(const Session& session, const std::string& userId,
                                  std::weak_ptr<INimbCallback<DoviUserInfo>> callback) {
    call(&session, SignReqBuilder::kGet).path("/api/users").segment(userId).submitRecord(std::move(callback));
}

void DoviUserInfoApi::getClientConfig(const Session& session,
                                      std::weak_ptr<INimbCallback<ClientConfig>> callback) {
    // The configuration this kit reads is filed under these names, whatever the host's platform.
    call(&session, SignReqBuilder::kGet)
        .path("/api/client_cfg")
        .query("client_type", "android")
        .query("cfg_key", "v1")
        .submitRecord(std::move(callback));
}

// Uses POST although it only reads, with the ids joined into the single body field "userids". An
// empty list is not caught here and is still submitted.
void DoviUserInfoApi::getUsers(const Session& session, const std::vector<std::string>& userIds,
                               std::weak_ptr<INimbCallback<std::vector<DoviUserInfo>>> callback) {
    call(&session, SignReqBuilder::kPost)
        .path("/api/users")
        .jsonJoined("userids", userIds)
        .submitRecords<DoviUsers>(std::move(callback));
}

// Delivers one record, not a list, even though the lookup is by name rather than by id.
void DoviUserInfoApi::getUserByNickname(const Session& session, const std::string& nickname,
                                        std::weak_ptr<INimbCallback<DoviUserInfo>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/users")
        .query("nickname", nickname)
        .submitRecord(std::move(callback));
}

// No user id is sent, so the session alone identifies whose name changes. The name goes in the
// query string, not in a JSON body.
void DoviUserInfoApi::setNickname(const Session& session, const std::string& nickname,
                                  std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kPut)
        .path("/api/users")
        .query("nickname", nickname)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
