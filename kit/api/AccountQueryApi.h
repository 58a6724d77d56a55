/*
 * Joins AccountBaseApi, which makes the signed calls, with the query interface that callers use.
 * The methods take one of several keys: a user id for a given user, a session id for the signed-in
 * one, or a ticket. These are all strings, so passing the wrong kind compiles and shows only in
 * the answer. Results come through the callback, which is held weakly and must be kept alive by
 * the caller.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "api/AccountBaseApi.h"
#include "pellora/IAccountQueryApi.h"

namespace pellora {

// The account service's client for what it knows about users and sessions. It keeps no state; any
// thread may call it.
class AccountQueryApi : public AccountBaseApi, public IAccountQueryApi {
public:
    AccountQueryApi();
    ~AccountQueryApi() override;

    // Gives the token alone; getAvatarS3AuthInfo reads the same answer as a full record.
    void getAvatarUpToken(const std::string& userId,
                          std::weak_ptr<INimbCallback<std::string>> callback) override;
    void getAvatarS3AuthInfo(const std::string& userId,
                             std::weak_ptr<INimbCallback<S3AuthInfo>> callback) override;
    void getSessionRedirectUrl(const std::string& sessionId, const std::string& cb,
                               std::weak_ptr<INimbCallback<std::string>> callback) override;
    void getMyProfile(const std::string& sessionId,
                      std::weak_ptr<INimbCallback<UserProfile>> callback) override;
    // Looks up a given user id, whereas checkAuth gives the same record for the owner of a
    // session.
    void getUserInfo(const std::string& userId, bool withComesFrom,
                     std::weak_ptr<INimbCallback<UserInfo>> callback) override;
    void getCompanyName(long long companyId, std::weak_ptr<INimbCallback<std::string>> callback) override;
    // The result is a map of strings built from PhoneEmail records, not the records themselves.
    void getBindPhoneEmail(
        const std::string& userId,
        std::weak_ptr<INimbCallback<std::map<std::string, std::string>>> callback) override;
    void getVipInfo(const std::string& userId, std::weak_ptr<INimbCallback<VipInfo>> callback) override;
    void getMyVips(const std::string& sessionId, std::weak_ptr<INimbCallback<AccountVips>> callback) override;
    void getSpaceInfo(const std::string& userId, std::weak_ptr<INimbCallback<SpaceInfo>> callback) override;
    void getBindStatus(const std::string& sessionId,
                       std::weak_ptr<INimbCallback<AccountBindStatus>> callback) override;
    void getBindEmail(const std::string& userId, std::weak_ptr<INimbCallback<std::string>> callback) override;
    void getBindPhone(const std::string& userId, std::weak_ptr<INimbCallback<std::string>> callback) override;
    void checkBind(const std::string& type, const std::string& value,
                   std::weak_ptr<INimbCallback<GetByPhoneEmail>> callback) override;
    // Takes a session and gives the user's profile; getSession takes the same argument but gives
    // the Session record.
    void getSessionDetail(const std::string& sessionId,
                          std::weak_ptr<INimbCallback<UserProfile>> callback) override;
    void getSession(const std::string& sessionId, std::weak_ptr<INimbCallback<Session>> callback) override;
    void forkSession(const std::string& sessionId, std::weak_ptr<INimbCallback<Session>> callback) override;
    void getIdentifyStatus(const std::string& userId,
                           std::weak_ptr<INimbCallback<IdentifyStatus>> callback) override;
    void getUnRegisterInfo(const std::string& ticket,
                           std::weak_ptr<INimbCallback<UnRegisterInfo>> callback) override;
    // Takes a ticket, not a session id, although it is sent under the name "ssid".
    void getAuthedUsers(const std::string& ticket,
                        std::weak_ptr<INimbCallback<AuthedUsers>> callback) override;
    void checkAuth(const std::string& sessionId, bool withComesFrom,
                   std::weak_ptr<INimbCallback<UserInfo>> callback) override;
};

}  // namespace pellora
