/*
 * Reads and writes one file's value under the key "read_memory" of the profiles endpoint. Both
 * requests build one chain and end it with a submit call that takes over the callback.
 */
#include "api/dovi/DoviV3ReadMemoApi.h"

namespace pellora {

IDoviV3ReadMemoApi::IDoviV3ReadMemoApi() = default;
IDoviV3ReadMemoApi::IDoviV3ReadMemoApi(const IDoviV3ReadMemoApi&) = default;
IDoviV3ReadMemoApi::~IDoviV3ReadMemoApi() = default;

DoviV3ReadMemoApi::DoviV3ReadMemoApi() = default;

DoviV3ReadMemoApi::~DoviV3ReadMemoApi() = default;

// The file id is used twice: in the query to select the entry, and as the extra argument handed
// over with the callback.
void DoviV3ReadMemoApi::getReadMemory(const Session& session, const std::string& fileId,
                                      std::weak_ptr<INimbCallback<ReadMemoryInfo>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/v3/profiles")
        .query("key", "read_memory")
        .query("fileid", fileId)
        .submitRecordArg(std::move(callback), fileId);
}

void DoviV3ReadMemoApi::setReadMemory(const Session& session, const std::string& fileId,
                                      const std::string& value,
                                      std::weak_ptr<INimbCallback<long long>> callback) {
    // Key and file id select the entry in the query, while the new value travels in the JSON body.
    // The callback gets the integer under "mtime".
    call(&session, SignReqBuilder::kPut)
        .path("/api/v3/profiles")
        .query("key", "read_memory")
        .query("fileid", fileId)
        .json("value", value)
        .submitInt64(std::move(callback), "mtime");
}

}  // namespace pellora
