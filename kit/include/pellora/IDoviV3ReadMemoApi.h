#pragma once

#include <memory>
#include <string>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/ReadMemoryInfo.h"
#include "pellora/Session.h"

namespace pellora {

// Where the user stopped reading a file. Every method returns at once; the answer reaches the
// callback on a kit worker thread.
class PELLORA_EXPORT IDoviV3ReadMemoApi {
public:
    IDoviV3ReadMemoApi();
    IDoviV3ReadMemoApi(const IDoviV3ReadMemoApi& other);
    IDoviV3ReadMemoApi& operator=(const IDoviV3ReadMemoApi& other) = default;
    virtual ~IDoviV3ReadMemoApi();

    // The record carries the file id asked for.
    virtual void getReadMemory(const Session& session, const std::string& fileId,
                               std::weak_ptr<INimbCallback<ReadMemoryInfo>> callback) = 0;
    // Stores value, the service's own text; delivers the new modification time (0 when the answer
    // names none).
    virtual void setReadMemory(const Session& session, const std::string& fileId, const std::string& value,
                               std::weak_ptr<INimbCallback<long long>> callback) = 0;
};

}  // namespace pellora
