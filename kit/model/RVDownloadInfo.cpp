/*
 * Reads two forms of download answer, both wrapped under "fileinfo": a whole file with one
 * address, or a file split into blocks. In the second form RVDownloadBlocksInfo holds the list of
 * blocks, and each block brings its own hash, size and addresses. All fields use required readers.
 */
#include "pellora/RVDownloadInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

RVDownloadInfo::RVDownloadInfo() = default;
RVDownloadInfo::RVDownloadInfo(const RVDownloadInfo& other) = default;
RVDownloadInfo& RVDownloadInfo::operator=(const RVDownloadInfo& other) = default;
RVDownloadInfo::~RVDownloadInfo() = default;

RVDownloadInfo RVDownloadInfo::fromJsonObject(const JsonQtValue& json) {
    const JsonQtValue file = unwrap(json, "fileinfo");
    RVDownloadInfo info;
    info.url = requiredText(file, "url");
    info.sha1 = requiredText(file, "sha1");
    return info;
}

RVDownloadBlockInfo::RVDownloadBlockInfo() : size(0) {}
RVDownloadBlockInfo::RVDownloadBlockInfo(const RVDownloadBlockInfo& other) = default;
RVDownloadBlockInfo& RVDownloadBlockInfo::operator=(const RVDownloadBlockInfo& other) = default;
RVDownloadBlockInfo::~RVDownloadBlockInfo() = default;

RVDownloadBlockInfo RVDownloadBlockInfo::fromJsonObject(const JsonQtValue& json) {
    RVDownloadBlockInfo block;
    // Hash of this block alone; the hash of the complete file is in RVDownloadBlocksInfo.
    block.sha1 = requiredText(json, "sha1");
    block.size = requiredInt64(json, "size");
    // A block has a list of addresses, while the whole-file form has a single one.
    block.urls = requiredTextList(json, "urls");
    return block;
}

RVDownloadBlocksInfo::RVDownloadBlocksInfo() = default;
RVDownloadBlocksInfo::RVDownloadBlocksInfo(const RVDownloadBlocksInfo& other) = default;
RVDownloadBlocksInfo& RVDownloadBlocksInfo::operator=(const RVDownloadBlocksInfo& other) = default;
RVDownloadBlocksInfo::~RVDownloadBlocksInfo() = default;

RVDownloadBlocksInfo RVDownloadBlocksInfo::fromJsonObject(const JsonQtValue& json) {
    const JsonQtValue file = unwrap(json, "fileinfo");
    RVDownloadBlocksInfo info;
    // Read from the unwrapped file object. One block that fails makes the whole list fail, so a
    // partly readable answer is not accepted.
    requiredList(file, "blocks", info.blocks);
    // One key for the file as a whole; the block records carry none.
    info.secure_key = requiredText(file, "secure_key");
    info.sha1 = requiredText(file, "sha1");
    return info;
}

}  // namespace pellora
