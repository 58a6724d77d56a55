/*
 * Reads cards and reads, creates, deletes and pins remarks. Calls about an existing card or remark
 * name it as a path segment, and a second path() appends a sub-resource behind it. Creating a
 * remark instead puts both of its parent ids in the body. Reads deliver records, while deleting
 * and pinning report only completion.
 */
#include "api/dovi/DoviRemarkApi.h"

#include "model/DocumentV1GroupTags.h"

namespace pellora {

IDoviRemarkApi::IDoviRemarkApi() = default;
IDoviRemarkApi::IDoviRemarkApi(const IDoviRemarkApi&) = default;
IDoviRemarkApi::~IDoviRemarkApi() = default;

DoviRemarkApi::DoviRemarkApi() = default;

DoviRemarkApi::~DoviRemarkApi() = default;

void DoviRemarkApi::getCard(const Session& session, const std::string& cardId, const std::string& filter,
                            std::weak_ptr<INimbCallback<CardInfo>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/cards")
        .segment(cardId)
        .query("filter", filter)
        .submitRecord(std::move(callback));
}

// The order of the path steps matters, because each one appends: card "c7" gives
// /api/cards/c7/remarks. The card id goes into the path only, and the other request fields become
// query parameters.
void DoviRemarkApi::getCardRemarks(const Session& session, const CardRemarksRequest& request,
                                   std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/cards")
        .segment(request.cardid)
        .path("/remarks")
        .query("filter", request.filter)
        .query("id", request.id)
        .query("count", request.count)
        .submitRecords<RemarkInfos>(std::move(callback));
}

// The three ids and texts are all strings, so their order at the call site decides which JSON
// field each fills. The answer is parsed as the new remark.
void DoviRemarkApi::createRemark(const Session& session, const std::string& cardId,
                                 const std::string& parentId, const std::string& content,
                                 std::weak_ptr<INimbCallback<RemarkInfo>> callback) {
    call(&session, SignReqBuilder::kPost)
        .path("/api/remarks")
        .json("cardid", cardId)
        .json("parentid", parentId)
        .json("content", content)
        .submitRecord(std::move(callback));
}

void DoviRemarkApi::deleteRemark(const Session& session, const std::string& remarkId,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kDelete)
        .path("/api/remarks")
        .segment(remarkId)
        .submitVoid(std::move(callback));
}

// Starts from a single remark but delivers a list, in the same record type as getCardRemarks().
void DoviRemarkApi::getConversation(const Session& session, const std::string& remarkId,
                                    std::weak_ptr<INimbCallback<std::vector<RemarkInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/remarks")
        .segment(remarkId)
        .path("/conversation")
        .submitRecords<RemarkInfos>(std::move(callback));
}

// The top value is forwarded as text without being checked or converted, so the caller has to pass
// the form the service expects.
void DoviRemarkApi::setRemarkTop(const Session& session, const std::string& remarkId, const std::string& top,
                                 std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kPut)
        .path("/api/remarks")
        .segment(remarkId)
        .json("istop", top)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
