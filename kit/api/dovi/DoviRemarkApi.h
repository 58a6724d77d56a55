/*
 * Declares the card and remark client; ids passed in are placed into requests as given, and each
 * result comes through a weakly held callback that the caller must keep alive.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviRemarkApi.h"

namespace pellora {

// The card and remark client. It keeps no state between calls; any thread may call it.
class DoviRemarkApi : public DoviBaseApi, public IDoviRemarkApi {
public:
    DoviRemarkApi();
    ~DoviRemarkApi() override;

    void getCard(const Session& session, const std::string& cardId, const std::string& filter,
                 std::weak_ptr<INimbCallback<CardInfo>> callback) override;
    // Takes its card id inside the request object, unlike getCard(), which takes it as a separate
    // argument.
    void getCardRemarks(const Session& session, const CardRemarksRequest& request,
                        std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) override;
    // Argument order is card, parent remark, then content; all are strings, so the compiler cannot
    // catch a mix-up.
    void createRemark(const Session& session, const std::string& cardId, const std::string& parentId,
                      const std::string& content, std::weak_ptr<INimbCallback<RemarkInfo>> callback) override;
    void deleteRemark(const Session& session, const std::string& remarkId,
                      std::weak_ptr<INimbCallbackVoid> callback) override;
    void getConversation(const Session& session, const std::string& remarkId,
                         std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) override;
    // The flag is a string rather than a bool and reaches the service unchanged.
    void setRemarkTop(const Session& session, const std::string& remarkId, const std::string& top,
                      std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
