#pragma once

#include <memory>
#include <string>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3ReadMemoApi.h"

namespace pellora {

// The reading-position client. It keeps no state between calls; any thread may call it.
class DoviV3ReadMemoApi : public DoviBaseApi, public IDoviV3ReadMemoApi {
public:
    DoviV3ReadMemoApi();
    ~DoviV3ReadMemoApi() override;

    void getReadMemory(const Session& session, const std::string& fileId,
                       std::weak_ptr<INimbCallback<ReadMemoryInfo>> callback) override;
    void setReadMemory(const Session& session, const std::string& fileId, const std::string& value,
                       std::weak_ptr<INimbCallback<long long>> callback) override;
};

}  // namespace pellora
