#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/CorpMemberInfo.h"
#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/Session.h"

namespace pellora {

// The members of a corporation the signed-in user belongs to. Every method returns at once; the
// answer reaches the callback on a kit worker thread, and nothing reaches a callback the caller has
// released by then.
class PELLORA_EXPORT IDoviV3CorpApi {
public:
    IDoviV3CorpApi();
    IDoviV3CorpApi(const IDoviV3CorpApi& other);
    IDoviV3CorpApi& operator=(const IDoviV3CorpApi& other) = default;
    virtual ~IDoviV3CorpApi();

    virtual void getCorpMembers(const Session& session, const std::string& corpId,
                                std::weak_ptr<INimbCallback<std::vector<CorpMemberInfo>>> callback) = 0;
};

}  // namespace pellora
