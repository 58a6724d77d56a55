/*
 * Binds document requests to their task kind, server and session: call() wraps the builder from
 * createBuilder(), which asks getServer() anew each time.
 */
#include "api/DoviBaseApi.h"

#include "core/config/NimbConfig.h"
#include "core/task/TaskType.h"
#include "core/util/TextUtil.h"

namespace pellora {

DoviBaseApi::DoviBaseApi() : ServiceApi(kTaskDovi) {}

DoviBaseApi::~DoviBaseApi() = default;

std::string DoviBaseApi::getServer() {
    return NimbConfig::instance().getDoviServer();
}

// getServer() is virtual, so a subclass that overrides it redirects these requests too.
std::unique_ptr<SignReqBuilder> DoviBaseApi::createBuilder(const Session* session, int methodCode) {
    return createBuilderForServer(getServer(), methodCode, session);
}

std::string DoviBaseApi::joinList(const std::vector<std::string>& texts, char separator) {
    return joinTexts(texts, separator);
}

ApiMethod DoviBaseApi::call(const Session* session, int methodCode) {
    return ApiMethod(*this, createBuilder(session, methodCode), methodCode);
}

}  // namespace pellora
