/*
 * Sends changes to a user's account, each as one chained ApiMethod expression: choose the request
 * method, set the path, add body members and session, then submit with the callback. Changes to
 * the user's own record share the request that mine() prepares and differ only in their members;
 * the avatar and the phone and email bindings have paths of their own. A refused value, such as a
 * session id with a line break, throws to the caller from the chain, before anything is submitted.
 */
#include "api/AccountUpdateApi.h"

namespace pellora {

AccountUpdateApi::AccountUpdateApi() = default;

AccountUpdateApi::~AccountUpdateApi() = default;

ApiMethod AccountUpdateApi::mine(const std::string& sessionId) {
    // The named local is needed: path() and sessionHeader() return a reference, and returning that
    // would call the deleted copy constructor. Returned by name, the object is moved or built in
    // place, and the caller's chain goes on with the same builder.
    ApiMethod method = call(kPost);
    method.path("/api/v3/mine").sessionHeader(sessionId);
    return method;
}

// For the user id "42" the path becomes /api/user/42/avatar. An empty id, "." or ".." throws,
// since this is a POST. The path carries the id percent-encoded, the body as given. The callback
// receives the member "pic" of the answer.
void AccountUpdateApi::updateAvatar(const std::string& userId, const std::string& key, int height, int width,
                                    int x, int y, std::weak_ptr<INimbCallback<std::string>> callback) {
    // The user id in path and body is the whole proof: the service defines no session for it.
    call(kPost)
        .path("/api/user")
        .segment(userId)
        .path("/avatar")
        .json("userid", userId)
        .json("height", height)
        .json("width", width)
        .json("x", x)
        .json("y", y)
        .json("key", key)
        .submitText(std::move(callback), "pic");
}

// An empty nickname is left out of the body, so it does not reach the service as an empty value.
void AccountUpdateApi::updateNickname(const std::string& sessionId, const std::string& nickname,
                                      std::weak_ptr<INimbCallbackVoid> callback) {
    mine(sessionId).json("nickname", nickname).submitVoid(std::move(callback));
}

// Empty texts are left out one by one, so the body holds just the contact members that have a
// value.
void AccountUpdateApi::updateContact(const std::string& sessionId, const std::string& contactPhone,
                                     const std::string& postal, std::string contactName,
                                     const std::string& address, std::weak_ptr<INimbCallbackVoid> callback) {
    mine(sessionId)
        .json("contact_phone", contactPhone)
        .json("postal", postal)
        .json("contact_name", contactName)
        .json("address", address)
        .submitVoid(std::move(callback));
}

void AccountUpdateApi::updateSex(const std::string& sessionId, const std::string& sex,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    mine(sessionId).json("sex", sex).submitVoid(std::move(callback));
}

void AccountUpdateApi::updateJob(const std::string& sessionId, const std::string& jobTitle,
                                 const std::string& job, const std::string& hobbies,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    mine(sessionId)
        .json("job_title", jobTitle)
        .json("job", job)
        .json("hobbies", hobbies)
        .submitVoid(std::move(callback));
}

// The cast makes the json template hand the builder a long long instead of an int.
void AccountUpdateApi::updateBirthTime(const std::string& sessionId, int birthTime,
                                       std::weak_ptr<INimbCallbackVoid> callback) {
    mine(sessionId).json("birth_time", static_cast<long long>(birthTime)).submitVoid(std::move(callback));
}

void AccountUpdateApi::sendBindPhoneSms(const std::string& sessionId, const std::string& action,
                                        const std::string& phone, std::weak_ptr<INimbCallbackVoid> callback) {
    call(kPost)
        .path("/p/bind/phone/sms")
        .json("action", action)
        .json("phone", phone)
        .sessionHeader(sessionId)
        .submitVoid(std::move(callback));
}

// A PUT on the path that sendBindPhoneSms extends with "/sms", with the code added to the same
// action and phone members. A null password leaves that member out.
void AccountUpdateApi::bindPhone(const std::string& sessionId, const std::string& action,
                                 const std::string& phone, const std::string& smsCode, const char* password,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    call(kPut)
        .path("/p/bind/phone")
        .json("action", action)
        .json("phone", phone)
        .json("smscode", smsCode)
        .json("password", password)
        .sessionHeader(sessionId)
        .submitVoid(std::move(callback));
}

void AccountUpdateApi::bindEmail(const std::string& sessionId, const std::string& email, const char* password,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    call(kPost)
        .path("/p/bind/email")
        .json("email", email)
        .json("password", password)
        .sessionHeader(sessionId)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
