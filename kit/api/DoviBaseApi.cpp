#include "api/DoviBaseApi.h"

#include "core/config/NimbConfig.h"
#include "core/task/TaskType.h"

namespace pellora {

DoviBaseApi::DoviBaseApi() : ServiceApi(kTaskDovi) {}

DoviBaseApi::~DoviBaseApi() = default;

std::string DoviBaseApi::getServer() {
    return NimbConfig::instance().getDoviServer();
}

std::unique_ptr<SignReqBuilder> DoviBaseApi::createBuilder(const Session* session, int methodCode) {
    return createBuilderForServer(getServer(), methodCode, session);
}

std::string DoviBaseApi::joinList(const std::vector<std::string>& texts, char separator) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += texts[i];
    }
    return joined;
}

ApiMethod DoviBaseApi::call(const Session* session, int methodCode) {
    return ApiMethod(*this, createBuilder(session, methodCode), methodCode);
}

}  // namespace pellora
