/*
 * Declares the calls that change a user's account, with one private helper that prepares the
 * request shared by the simple record changes. Apart from the avatar change, which is addressed by
 * user id, the calls take the session id first and report success or failure without a value.
 * Callbacks are weak pointers, so the caller must keep them alive until the outcome arrives.
 */
#pragma once

#include <memory>
#include <string>

#include "api/AccountBaseApi.h"
#include "pellora/IAccountUpdateApi.h"

namespace pellora {

// The account service's client for changing the signed-in user's account. It keeps no state; any
// thread may call it.
class AccountUpdateApi : public AccountBaseApi, public IAccountUpdateApi {
public:
    AccountUpdateApi();
    ~AccountUpdateApi() override;

    // The text handed to the callback is the answer's member "pic". The user id must not be empty,
    // "." or "..", or the call throws.
    void updateAvatar(const std::string& userId, const std::string& key, int height, int width, int x, int y,
                      std::weak_ptr<INimbCallback<std::string>> callback) override;
    void updateNickname(const std::string& sessionId, const std::string& nickname,
                        std::weak_ptr<INimbCallbackVoid> callback) override;
    void updateContact(const std::string& sessionId, const std::string& contactPhone,
                       const std::string& postal, std::string contactName, const std::string& address,
                       std::weak_ptr<INimbCallbackVoid> callback) override;
    void updateSex(const std::string& sessionId, const std::string& sex,
                   std::weak_ptr<INimbCallbackVoid> callback) override;
    // An empty text means the member is not sent, here as in the other record changes.
    void updateJob(const std::string& sessionId, const std::string& jobTitle, const std::string& job,
                   const std::string& hobbies, std::weak_ptr<INimbCallbackVoid> callback) override;
    void updateBirthTime(const std::string& sessionId, int birthTime,
                         std::weak_ptr<INimbCallbackVoid> callback) override;
    void sendBindPhoneSms(const std::string& sessionId, const std::string& action, const std::string& phone,
                          std::weak_ptr<INimbCallbackVoid> callback) override;
    // The password may be null, which leaves it out of the request; bindEmail treats its password
    // the same way.
    void bindPhone(const std::string& sessionId, const std::string& action, const std::string& phone,
                   const std::string& smsCode, const char* password,
                   std::weak_ptr<INimbCallbackVoid> callback) override;
    void bindEmail(const std::string& sessionId, const std::string& email, const char* password,
                   std::weak_ptr<INimbCallbackVoid> callback) override;

private:
    // A change of the user's own record: POST "/api/v3/mine" with the session header.
    ApiMethod mine(const std::string& sessionId);
};

}  // namespace pellora
