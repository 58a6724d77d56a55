/*
 * Builds the sign-in and session requests of the document service, each as a single chain that
 * starts at call() with the session, adds a path and perhaps a body, and ends in a submit method
 * that takes the callback. The submit method chosen decides what the caller receives: a record, no
 * value, or the text of one named field in the answer.
 */
#include "api/dovi/DoviLoginApi.h"

namespace pellora {

IDoviLoginApi::IDoviLoginApi() = default;
IDoviLoginApi::IDoviLoginApi(const IDoviLoginApi&) = default;
IDoviLoginApi::~IDoviLoginApi() = default;

DoviLoginApi::DoviLoginApi() = default;

DoviLoginApi::~DoviLoginApi() = default;

void DoviLoginApi::qrcodeLogin(const Session& session, const std::string& /*code*/,
                               std::weak_ptr<INimbCallback<QrLoginInfo>> callback) {
    call(&session, SignReqBuilder::kPost).path("/api/auth/qrcode_login").submitRecord(std::move(callback));
}

void DoviLoginApi::logout(const Session& session, std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kDelete).path("/api/users/logout").submitVoid(std::move(callback));
}

// The caller receives only the "jov_sid" field of the answer, so the session is the sole input.
void DoviLoginApi::ssoAuth(const Session& session, std::weak_ptr<INimbCallback<std::string>> callback) {
    call(&session, SignReqBuilder::kPost)
        .path("/api/users/auth/sso")
        .submitNonEmptyText(std::move(callback), "jov_sid");
}

void DoviLoginApi::getRedirectUrl(const Session& session, const std::string& callbackUrl,
                                  std::weak_ptr<INimbCallback<std::string>> callback) {
    // The session id is one segment of the path; the request dump masks it.
    call(&session, SignReqBuilder::kPost)
        .path("/api/users/redirect")
        .segment(session.getJovSid())
        .json("cb", callbackUrl)
        .submitNonEmptyText(std::move(callback), "url");
}

}  // namespace pellora
