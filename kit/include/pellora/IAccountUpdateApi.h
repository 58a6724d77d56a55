#pragma once

#include <memory>
#include <string>

#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"

namespace pellora {

// Changes to the signed-in user's account: avatar, profile texts, birth time, bound phone and
// e-mail. Every method returns at once; the answer reaches the callback on a kit worker thread.
// Empty texts and null pointers leave their member out; numbers are always sent.
class IAccountUpdateApi {
public:
    virtual ~IAccountUpdateApi() {}

    // Sets the uploaded picture key as the avatar, cropped to the rectangle; delivers the
    // picture's address.
    virtual void updateAvatar(const std::string& userId, const std::string& key, int height, int width, int x,
                              int y, std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    virtual void updateNickname(const std::string& sessionId, const std::string& nickname,
                                std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void updateContact(const std::string& sessionId, const std::string& contactPhone,
                               const std::string& postal, std::string contactName, const std::string& address,
                               std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void updateSex(const std::string& sessionId, const std::string& sex,
                           std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void updateJob(const std::string& sessionId, const std::string& jobTitle, const std::string& job,
                           const std::string& hobbies, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void updateBirthTime(const std::string& sessionId, int birthTime,
                                 std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // Sends the code that bindPhone then proves.
    virtual void sendBindPhoneSms(const std::string& sessionId, const std::string& action,
                                  const std::string& phone, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void bindPhone(const std::string& sessionId, const std::string& action, const std::string& phone,
                           const std::string& smsCode, const char* password,
                           std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void bindEmail(const std::string& sessionId, const std::string& email, const char* password,
                           std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
