/*
 * Points requests at the configured notice server and marks them as notice tasks. call() builds
 * through createBuilder(), which passes no session, so a method that needs one must add it to the
 * request itself.
 */
#include "api/NoticeBaseApi.h"

#include "core/config/NimbConfig.h"
#include "core/task/TaskType.h"

namespace pellora {

NoticeBaseApi::NoticeBaseApi() : ServiceApi(kTaskNotice) {}

NoticeBaseApi::~NoticeBaseApi() = default;

std::string NoticeBaseApi::getServer() {
    return NimbConfig::instance().getNoticeServer();
}

std::unique_ptr<SignReqBuilder> NoticeBaseApi::createBuilder(int methodCode) {
    return createBuilderForServer(getServer(), methodCode, nullptr);
}

ApiMethod NoticeBaseApi::call(int methodCode) {
    return ApiMethod(*this, createBuilder(methodCode), methodCode);
}

}  // namespace pellora
