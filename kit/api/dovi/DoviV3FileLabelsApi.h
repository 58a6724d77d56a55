/*
 * Declares the client that reads a label's files and attaches labels to files or detaches them.
 * Callbacks are held weakly, so their owner must outlive the request to get the answer.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3FileLabelsApi.h"

namespace pellora {

// The file-label client. It keeps no state between calls; any thread may call it.
class DoviV3FileLabelsApi : public DoviBaseApi, public IDoviV3FileLabelsApi {
public:
    DoviV3FileLabelsApi();
    ~DoviV3FileLabelsApi() override;

    void getLabelFiles(const Session& session, const std::string& labelId, const long long* offset,
                       const long long* count,
                       std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>> callback) override;
    // The file id comes before the label id, while removeLabelBatch takes the label first. All ids
    // are strings, so the compiler cannot catch a swap.
    void addLabel(const Session& session, const std::string& fileId, const std::string& labelId,
                  const std::string& groupId, std::weak_ptr<INimbCallbackVoid> callback) override;
    void removeLabelBatch(const Session& session, const std::string& labelId,
                          const std::vector<std::string>& fileIds,
                          std::weak_ptr<INimbCallbackVoid> callback) override;
    void removeLabel(const Session& session, const std::string& fileId, const std::string& labelId,
                     const std::string& groupId, std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
