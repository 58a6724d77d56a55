/*
 * Sends a local file to a block store and rebuilds one from it, one enciphered block at a time. On
 * the way up, uploadBlocks checks the plan against the file, then passes each block it reads
 * through uploadBlock and uploadChunk, and the store's parsed answer yields the commit meta. On
 * the way down, downloadBlocks checks the plan and hands one shared BlockDownload to downloadBlock
 * for each block; BlockBody collects the answer in its buffer before it is deciphered and
 * appended. Blocks run strictly in sequence, and nothing is remembered between calls except the
 * proxy pointer.
 */
#include "transfer/RVApi.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "core/crypto/Crc32.h"
#include "core/crypto/Rc4Cipher.h"
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/retry/RetryRequest.h"
#include "core/task/DefCancelRooter.h"
#include "core/task/IProcessCallback.h"
#include "core/transport/BodySink.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/util/LocalPath.h"
#include "core/util/TextUtil.h"
#include "core/util/UrlBuilder.h"
#include "core/util/UrlUtil.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/RVUploadBlocksInfo.h"
#include "transfer/BlockReader.h"
#include "transfer/CountedBody.h"
#include "transfer/PartFile.h"
#include "transfer/StoreAnswers.h"
#include "transfer/StoreRequest.h"

namespace pellora {

namespace {

constexpr const char* kOctetStream = "application/octet-stream";
constexpr const char* kDownloadFailure = "RV DownLoad Fail.";

// A key of no bytes would leave the blocks unenciphered.
bool isUsableKey(const std::string& hexKey) {
    // Two digits make one byte, so a key such as "0a1" is refused for its odd length.
    if (hexKey.empty() || hexKey.size() % 2 != 0) {
        return false;
    }
    for (const char c : hexKey) {
        // isxdigit is undefined for negative values other than EOF, and a plain char may be
        // signed, hence the cast.
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// RC4 XORs a keystream onto the bytes, so the same call enciphers and deciphers. A new cipher each
// time restarts the keystream, which lets every block stand alone; a block must therefore go
// through in one call, not in pieces.
void crypt(const std::string& hexKey, char* bytes, int count) {
    Rc4Cipher cipher(hexKey);
    cipher.crypt(bytes, 0, count, bytes, 0);
}

// Rounds up: 0 bytes need 0 blocks, 4194304 need 1 and 4194305 need 2.
long long blockCountOf(long long fileSize) {
    return (fileSize + RVApi::kBlockSize - 1) / RVApi::kBlockSize;
}

void report(IProcessCallback* progress, long long total, long long done) {
    if (progress != nullptr) {
        progress->progress(static_cast<double>(total), static_cast<double>(done));
    }
}

// One block's body into the block buffer: never more than the buffer holds, and only from the
// range asked for.
class BlockBody : public IBodySink {
public:
    BlockBody(char* buffer, size_t capacity, long long start)
        : buffer_(buffer), capacity_(capacity), start_(start) {}

    // A 200 carries the object from its first byte, so it fits only a start of 0. A 206 must name
    // the very start asked for; without a readable Content-Range it is refused, since the bytes'
    // place would be unknown.
    bool begin(int status, const std::vector<std::string>& headers) override {
        if (!count_.begin(headers)) {
            return false;
        }
        if (status == 200) {
            return start_ == 0;
        }
        const auto value = findAnswerHeader(headers, "Content-Range");
        const auto range = value ? parseContentRange(*value) : std::nullopt;
        return status == 206 && range && range->first == start_;
    }

    size_t write(const char* data, size_t n) override {
        // Comparing with the space left avoids a sum that could wrap, and size_ never passes
        // capacity_, so the difference cannot go below zero. With a capacity of 10 and 8 bytes
        // held, a piece of 3 is refused whole. The space is tested first so that count_ takes no
        // bytes that find no room.
        if (n > capacity_ - size_ || !count_.take(n)) {
            return 0;
        }
        std::memcpy(buffer_ + size_, data, n);
        size_ += n;
        return n;
    }

    size_t size() const { return size_; }
    const CountedBody& count() const { return count_; }

private:
    char* buffer_;
    size_t capacity_;
    long long start_;
    size_t size_ = 0;
    // The block's size bounds the body; a length the answer announces must hold as well.
    CountedBody count_{CountedBody::Length::kOptional};
};

}  // namespace

// What the block downloads of one run share: a single buffer reused for each block, and done, the
// bytes of the blocks already finished. info and part are references and must outlive it.
struct RVApi::BlockDownload {
    const RVDownloadBlocksInfo& info;
    PartFile& part;
    std::unique_ptr<char[]> buffer;
    IProcessCallback* progress;
    long long done;
    long long total;
};

RVApi::RVApi() : RVApi(nullptr) {}

// Only the pointer is kept, so the string must outlive the requests made through this object.
RVApi::RVApi(const std::string* proxy) : proxy_(proxy) {}

RVApi::~RVApi() = default;

RVChunkAnswer RVApi::parseChunkAnswer(const JsonQtValue& answer) {
    RVChunkAnswer chunk;
    // stat is read first because it decides which other fields are looked at; those of the other
    // case keep their defaults.
    chunk.stat = getJsonString(answer, "stat");
    if (isBlockCompleted(chunk)) {
        chunk.commit_meta = getJsonString(answer, "commit_meta");
    } else {
        chunk.next_pos = getJsonInt64Or(answer, "next_pos", 0);
        chunk.left_bytes = getJsonInt64Or(answer, "left_bytes", 0);
        chunk.upload_id = getJsonAsString(answer, "upload_id");
    }
    return chunk;
}

bool RVApi::isBlockCompleted(const RVChunkAnswer& answer) {
    return equalsNoCase(answer.stat, "BLOCK_COMPLETED");
}

RVChunkAnswer RVApi::uploadChunk(const RVUploadBlocksInfo& info, int index, const char* bytes, int count,
                                 int bodySum, IProcessCallback* progress, long long offset,
                                 long long fileSize) {
    // Callers may come here without the checks of uploadBlocks, and front() or an index past the
    // end would be undefined behaviour. With 3 block metas, the indexes 0 to 2 pass.
    if (info.node_urls.empty() || index < 0 || static_cast<size_t>(index) >= info.block_metas.size()) {
        throw NimbException("RV upload: no node URL or block meta for block " + toString(index));
    }
    UrlBuilder url;
    url.base = info.node_urls.front();
    // The server's metas are opaque texts: encoded, they cannot add parameters of their own.
    url.appendPath("upload_block_chunk")
        .addQuery("chunk_pos", 0)
        .addQuery("body_sum", bodySum)
        .addQuery("file_meta", urlEncode(info.file_meta))
        .addQuery("block_meta", urlEncode(info.block_metas[static_cast<size_t>(index)].block_meta));
    Request request("RVApi::uploadChunk");
    prepareStoreRequest(request, url.toString(), proxy_);
    request.addHeader("Content-Type", kOctetStream);
    request.setPost(RequestBody(kOctetStream, bytes, count, RequestBody::kBytes));
    request.setProgressCallback(progress, true, offset, fileSize);
    HttpResponse response;
    JsonQtDocument answer;
    executeForHost(response, request, &DefCancelRooter::instance(), answer);
    return readStoreAnswer(&RVApi::parseChunkAnswer, answer.root(), request);
}

std::string RVApi::uploadBlock(const RVUploadBlocksInfo& info, int index, char* bytes, int count,
                               IProcessCallback* progress, long long offset, long long fileSize) {
    // The caller's buffer holds ciphertext from here on. Repeating the call with the same buffer
    // would turn it back into plain bytes, so another try needs the block read afresh.
    crypt(info.secure_key, bytes, count);
    // The sum covers the enciphered bytes, so it must follow crypt. As a signed int, a CRC of
    // 0xFFFFFFFF is sent as -1.
    const auto sum = static_cast<int>(crc32(bytes, count));
    const RVChunkAnswer answer = uploadChunk(info, index, bytes, count, sum, progress, offset, fileSize);
    if (!isBlockCompleted(answer)) {
        throw NimbException("upload block failed");
    }
    return answer.commit_meta;
}

std::vector<std::string> RVApi::uploadBlocks(const RVUploadBlocksInfo& info, const LocalPath& path,
                                             IProcessCallback* progress) {
    std::vector<std::string> commitMetas;
    if (!info.stoid.empty()) {
        return commitMetas;
    }
    BlockReader reader(path.getUtf8(), kBlockSize);
    const long long total = reader.fileSize();
    if (info.node_urls.empty() || info.node_urls.front().empty()) {
        throw NimbException("RV upload: no node URL");
    }
    if (!isUsableKey(info.secure_key)) {
        throw NimbException("RV upload: no usable block key");
    }
    // Block metas are matched to blocks by index, so the counts must agree: a 10 MiB file needs
    // exactly 3.
    if (static_cast<long long>(info.block_metas.size()) != blockCountOf(total)) {
        throw NimbException(
            "RV upload: " + toString(static_cast<unsigned long long>(info.block_metas.size())) +
            " block metas for " + toString(blockCountOf(total)) + " blocks");
    }
    report(progress, total, 0);
    for (int index = 0; const int n = reader.next(); ++index) {
        // A cancelled upload ends with an exception, unlike a cancelled download, and the commit
        // metas gathered so far are lost with it.
        throwIfTransferCanceled(progress);
        // The reader already stands behind the block: after the second full block the position is
        // 8388608, and the offset is 4194304.
        const long long offset = reader.position() - n;
        commitMetas.push_back(uploadBlock(info, index, reader.data(), n, progress, offset, total));
        report(progress, total, reader.position());
    }
    report(progress, total, total);
    return commitMetas;
}

// Relies on the checks in downloadBlocks: the block has a URL and fits the buffer. start must not
// exceed the block's size, or the capacity computed from the difference would wrap to a huge
// value.
bool RVApi::downloadBlock(BlockDownload& download, const RVDownloadBlockInfo& block, long long start) {
    Request request("RVApi::downloadBlock");
    prepareStoreRequest(request, block.urls.front(), proxy_);
    request.setGet();
    request.addHeader("Range", "bytes=" + toString(start) + "-");
    request.setProgressCallback(download.progress, false, download.done, download.total);
    // Never more than the size the service named for the block.
    BlockBody body(download.buffer.get(), static_cast<size_t>(block.size - start), start);
    const HttpResponse response = request.performToSink(body);
    // Asked before the status, so that a transfer broken off by the user returns false and is not
    // thrown as a failure.
    if (isTransferCanceled(download.progress)) {
        return false;
    }
    if (!response.isSuccess()) {
        throw NimbException(kDownloadFailure, response.getStatus());
    }
    if (!body.count().complete(response.getHeaders())) {
        throw NimbException(body.count().failure(kDownloadFailure, response.getHeaders()));
    }
    // A body of another length is not this block: deciphered, it would corrupt the file.
    if (static_cast<long long>(body.size()) != block.size - start) {
        throw NimbException(std::string(kDownloadFailure) + " A block of " + toString(block.size) +
                            " bytes came with " + toString(static_cast<unsigned long long>(body.size())));
    }
    // The keystream begins at the block's first byte, which matches because downloadBlocks passes
    // a start of 0. The size is at most 4 MiB, so the cast to int loses nothing.
    crypt(download.info.secure_key, download.buffer.get(), static_cast<int>(body.size()));
    if (!download.part.append(download.buffer.get(), body.size())) {
        throw NimbException("cannot write the download file " + download.part.path());
    }
    return true;
}

bool RVApi::downloadBlocks(const RVDownloadBlocksInfo& info, const std::string& localPath,
                           IProcessCallback* progress) {
    const auto name = sha1FileName(info.sha1);
    if (!name) {
        throw NimbException("the download's SHA-1 is not 40 hex digits");
    }
    if (!isUsableKey(info.secure_key)) {
        throw NimbException("RV download: no usable block key");
    }
    long long total = 0;
    // The whole plan is checked before the part file is created. The upper bound also keeps each
    // block within the buffer allocated below.
    for (const RVDownloadBlockInfo& block : info.blocks) {
        if (block.size < 0 || block.size > kBlockSize || block.urls.empty()) {
            throw NimbException("RV download: a block larger than " + toString(kBlockSize) +
                                " bytes or without URL");
        }
        total += block.size;
    }
    PartFile part(localPath, *name + ".sha1");
    part.restart();
    // Every run starts from the first block: what a failed or cancelled run wrote is of no use.
    try {
        BlockDownload download{info, part, std::make_unique<char[]>(kBlockSize), progress, 0, total};
        for (const RVDownloadBlockInfo& block : info.blocks) {
            // The cancel test comes first, so no request goes out for a block after a cancel.
            if (isTransferCanceled(progress) || !downloadBlock(download, block, 0)) {
                part.discard();
                return false;
            }
            // Moves on only after the block is written, as the next block's progress starts from
            // it: blocks of 4, 4 and 2 MiB begin at 0, 4 and 8 MiB.
            download.done += block.size;
            report(progress, total, download.done);
        }
        // Each block was checked by length alone; a wrong key or altered bytes show up only here,
        // in the hash of the deciphered content.
        if (part.sha1Hex() != *name) {
            throw NimbException("file sha1 mismatch after download file!");
        }
        part.moveToTarget();
        return true;
    } catch (...) {
        // Catches every type, including the mismatch thrown above and a failed buffer allocation,
        // then passes the same exception on.
        part.discard();
        throw;
    }
}

}  // namespace pellora
