#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileInfoV3.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Session.h"

namespace pellora {

// Labels on documents. Every method returns at once; the answer reaches the callback on a kit
// worker thread. Group and file ids travel as numbers: a text that is no decimal number of 64 bits
// throws NimbException before anything is sent, as does an empty id in the path of a change.
class PELLORA_EXPORT IDoviV3FileLabelsApi {
public:
    IDoviV3FileLabelsApi();
    IDoviV3FileLabelsApi(const IDoviV3FileLabelsApi& other);
    IDoviV3FileLabelsApi& operator=(const IDoviV3FileLabelsApi& other) = default;
    virtual ~IDoviV3FileLabelsApi();

    // The documents that carry the label; null numbers are left out.
    virtual void getLabelFiles(const Session& session, const std::string& labelId, const long long* offset,
                               const long long* count,
                               std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>> callback) = 0;
    virtual void addLabel(const Session& session, const std::string& fileId, const std::string& labelId,
                          const std::string& groupId, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void removeLabelBatch(const Session& session, const std::string& labelId,
                                  const std::vector<std::string>& fileIds,
                                  std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void removeLabel(const Session& session, const std::string& fileId, const std::string& labelId,
                             const std::string& groupId, std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
