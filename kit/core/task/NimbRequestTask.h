#pragma once

#include <memory>

#include "core/task/NimbTask.h"
#include "pellora/INimbTaskListener.h"

namespace pellora {

class JsonQtDocument;
class JsonQtValue;
class Request;

// Sends one signed request and hands the checked answer's JSON to its listener.
class NimbRequestTask : public NimbTask {
public:
    // listener must be a NimbTaskListener<JsonQtValue>; cancelSource is usually that same object.
    NimbRequestTask(int type, std::unique_ptr<Request> request, bool useIpList,
                    std::unique_ptr<NimbTaskListener<JsonQtValue>> listener, ICancelRooter* cancelSource);
    ~NimbRequestTask() override;

protected:
    void doRun() override;
    void sendWithRetry(Request& request, ICancelRooter* cancelSource, JsonQtDocument& json);

private:
    std::unique_ptr<Request> request_;
    bool useIpList_;
};

}  // namespace pellora
