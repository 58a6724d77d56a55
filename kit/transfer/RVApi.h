#pragma once

#include <string>
#include <vector>

#include "core/task/ApiRequest.h"

namespace pellora {

class IProcessCallback;
class JsonQtValue;
class LocalPath;
class PartFile;
class RVDownloadBlockInfo;
class RVDownloadBlocksInfo;
class RVUploadBlocksInfo;

// The store's answer to one chunk: stat, and the commit meta once the block is complete, else
// where the store wants to go on.
struct RVChunkAnswer {
    std::string stat;
    std::string commit_meta;
    long long next_pos = 0;
    long long left_bytes = 0;
    std::string upload_id;
};

// Moves files to and from the RV block store, where a file is a sequence of 4 MiB blocks, each
// enciphered with RC4 under the file's key (a new keystream per block). An upload sends each
// block as one chunk and gathers the commit metas; a download fetches, deciphers and appends the
// blocks in order into a part file that replaces the target once its SHA-1 is right.
class RVApi : public ApiRequest {
public:
    static constexpr int kBlockSize = 4 * 1024 * 1024;

    RVApi();
    // proxy (not owned, may be null): an own HTTP proxy for every request of this object.
    explicit RVApi(const std::string* proxy);
    ~RVApi() override;

    // One commit meta per block, in order; nothing is sent when the store holds the content already
    // (stoid). Throws NimbException before sending when the plan does not fit the file (no node
    // URL, no usable key, not one block meta per block), and for a block the store did not complete.
    std::vector<std::string> uploadBlocks(const RVUploadBlocksInfo& info, const LocalPath& path,
                                          IProcessCallback* progress);
    // Enciphers the bytes in place and sends them as block index; its commit meta.
    std::string uploadBlock(const RVUploadBlocksInfo& info, int index, char* bytes, int count,
                            IProcessCallback* progress = nullptr, long long offset = 0,
                            long long fileSize = 0);
    // bodySum: CRC-32 of the bytes as sent, as a signed int.
    RVChunkAnswer uploadChunk(const RVUploadBlocksInfo& info, int index, const char* bytes, int count,
                              int bodySum, IProcessCallback* progress = nullptr, long long offset = 0,
                              long long fileSize = 0);
    static RVChunkAnswer parseChunkAnswer(const JsonQtValue& answer);
    // stat is "BLOCK_COMPLETED", ignoring case.
    static bool isBlockCompleted(const RVChunkAnswer& answer);

    // True once the target holds the whole file with the SHA-1 the information names; false after
    // a cancel. Throws NimbException "RV DownLoad Fail." when a block cannot be had whole (a body
    // longer than the block's size is cut off, one that holds another number of bytes than its
    // answer announced fails), before touching any file when the information is unusable. A failed
    // or cancelled run leaves nothing beside the target.
    bool downloadBlocks(const RVDownloadBlocksInfo& info, const std::string& localPath,
                        IProcessCallback* progress);

private:
    struct BlockDownload;
    // False when the transfer was cancelled.
    bool downloadBlock(BlockDownload& download, const RVDownloadBlockInfo& block, long long start);

    const std::string* proxy_;
};

}  // namespace pellora
