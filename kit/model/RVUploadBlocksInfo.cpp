/*
 * Reads the answer to a block upload request, which comes in two shapes. If it has a storage id,
 * only that is kept; otherwise the file data, node addresses and block list are all required.
 */
#include "pellora/RVUploadBlocksInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

RVUploadBlockInfo::RVUploadBlockInfo() : is_existed(0) {}
RVUploadBlockInfo::RVUploadBlockInfo(const RVUploadBlockInfo& other) = default;
RVUploadBlockInfo& RVUploadBlockInfo::operator=(const RVUploadBlockInfo& other) = default;
RVUploadBlockInfo::~RVUploadBlockInfo() = default;

RVUploadBlockInfo RVUploadBlockInfo::fromJsonObject(const JsonQtValue& json) {
    RVUploadBlockInfo block;
    block.block_meta = text(json, "block_meta");
    block.commit_meta = text(json, "commit_meta");
    // The only required field of a block; both metas become empty text when absent.
    block.is_existed = requiredInt64(json, "is_existed");
    return block;
}

RVUploadBlocksInfo::RVUploadBlocksInfo() = default;
RVUploadBlocksInfo::RVUploadBlocksInfo(const RVUploadBlocksInfo& other) = default;
RVUploadBlocksInfo& RVUploadBlocksInfo::operator=(const RVUploadBlocksInfo& other) = default;
RVUploadBlocksInfo::~RVUploadBlocksInfo() = default;

RVUploadBlocksInfo RVUploadBlocksInfo::fromJsonObject(const JsonQtValue& json) {
    RVUploadBlocksInfo info;
    // A storage id means the store holds the content already: there is nothing to upload.
    if (!getJsonMemberOrNull(json, "stoid").isNull()) {
        // A "stoid" of null counts as absent and leads to the full read below. Returning early
        // also skips the required reads, which would fail on an answer that has only the id, so
        // callers must look at stoid before using the other fields.
        info.stoid = requiredText(json, "stoid");
        return info;
    }
    info.file_meta = requiredText(json, "file_meta");
    info.secure_key = requiredText(json, "secure_key");
    info.node_urls = requiredTextList(json, "node_urls");
    requiredList(json, "block_metas", info.block_metas);
    return info;
}

}  // namespace pellora
