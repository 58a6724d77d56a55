#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/MessageInfo.h"
#include "pellora/Session.h"

namespace pellora {

// The messages the user received and sent, narrowed by filter, id and count. Every method returns
// at once; the answer reaches the callback on a kit worker thread. Empty texts and a null count are
// left out of the query.
class PELLORA_EXPORT IDoviMessageApi {
public:
    IDoviMessageApi();
    IDoviMessageApi(const IDoviMessageApi& other);
    IDoviMessageApi& operator=(const IDoviMessageApi& other) = default;
    virtual ~IDoviMessageApi();

    virtual void getReceivedMessages(const Session& session, const std::string& filter, std::string id,
                                     const long long* count,
                                     std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback) = 0;
    virtual void getSentMessages(const Session& session, const std::string& filter, std::string id,
                                 const long long* count,
                                 std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback) = 0;
};

}  // namespace pellora
