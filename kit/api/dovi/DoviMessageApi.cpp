/*
 * Lists received or sent messages as records. The two public methods differ only in the path they
 * pass on; getMessages() builds and submits the request for both, so a change to the parameters
 * there affects both lists.
 */
#include "api/dovi/DoviMessageApi.h"

#include "model/DocumentV1GroupTags.h"

namespace pellora {

IDoviMessageApi::IDoviMessageApi() = default;
IDoviMessageApi::IDoviMessageApi(const IDoviMessageApi&) = default;
IDoviMessageApi::~IDoviMessageApi() = default;

DoviMessageApi::DoviMessageApi() = default;

DoviMessageApi::~DoviMessageApi() = default;

// The callback is moved on because this method has no further use for it; id is a by-value copy
// that getMessages() reads by reference.
void DoviMessageApi::getReceivedMessages(const Session& session, const std::string& filter, std::string id,
                                         const long long* count,
                                         std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback) {
    getMessages(session, "/api/messages/received", filter, id, count, std::move(callback));
}

void DoviMessageApi::getSentMessages(const Session& session, const std::string& filter, std::string id,
                                     const long long* count,
                                     std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback) {
    getMessages(session, "/api/messages/sent", filter, id, count, std::move(callback));
}

// The pointer count goes to query() as it is and is not dereferenced here. MessageInfos names the
// list type whose entries reach the callback as a vector of MessageInfo.
void DoviMessageApi::getMessages(const Session& session, const char* path, const std::string& filter,
                                 const std::string& id, const long long* count,
                                 std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path(path)
        .query("filter", filter)
        .query("id", id)
        .query("count", count)
        .submitRecords<MessageInfos>(std::move(callback));
}

}  // namespace pellora
