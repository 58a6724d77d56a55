#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/CardInfo.h"
#include "pellora/CardRemarksRequest.h"
#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/RemarkInfo.h"
#include "pellora/Session.h"

namespace pellora {

// Cards and their remarks (comments). Every method returns at once; the answer reaches the callback
// on a kit worker thread. Empty texts leave their query value or member out; an empty id in the
// path of a change throws NimbException before anything is sent.
class PELLORA_EXPORT IDoviRemarkApi {
public:
    IDoviRemarkApi();
    IDoviRemarkApi(const IDoviRemarkApi& other);
    IDoviRemarkApi& operator=(const IDoviRemarkApi& other) = default;
    virtual ~IDoviRemarkApi();

    virtual void getCard(const Session& session, const std::string& cardId, const std::string& filter,
                         std::weak_ptr<INimbCallback<CardInfo>> callback) = 0;
    virtual void getCardRemarks(const Session& session, const CardRemarksRequest& request,
                                std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) = 0;
    virtual void createRemark(const Session& session, const std::string& cardId, const std::string& parentId,
                              const std::string& content,
                              std::weak_ptr<INimbCallback<RemarkInfo>> callback) = 0;
    virtual void deleteRemark(const Session& session, const std::string& remarkId,
                              std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // The remark and the replies around it.
    virtual void getConversation(const Session& session, const std::string& remarkId,
                                 std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) = 0;
    // Pins or unpins a remark; the text is the service's.
    virtual void setRemarkTop(const Session& session, const std::string& remarkId, const std::string& top,
                              std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
