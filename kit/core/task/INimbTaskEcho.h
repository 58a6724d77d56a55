#pragma once

#include <string>

namespace pellora {

class NimbException;

// Observer of one task's run; the base ignores everything (the log task uses it as it is).
class INimbTaskEcho {
public:
    virtual ~INimbTaskEcho() {}
    virtual void resetTimer() {}
    virtual void onBegin(int /*taskId*/, int /*type*/) {}
    virtual void onCancel() {}
    virtual void onFail(const std::string& /*result*/, const std::string& /*message*/) {}
    virtual void onException(const NimbException& /*exception*/, int /*collectFlags*/) {}
    virtual void onEnd(bool /*ok*/, int /*collectFlags*/) {}
};

}  // namespace pellora
