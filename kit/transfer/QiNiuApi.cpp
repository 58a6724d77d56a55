#include "transfer/QiNiuApi.h"

#include <optional>

#include "core/crypto/Crc32.h"
#include "core/json/JsonQtDocument.h"
#include "core/retry/RetryRequest.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/util/LocalPath.h"
#include "core/util/TextUtil.h"
#include "pellora/QiNiuUploadInfo.h"
#include "transfer/BlockReader.h"
#include "transfer/RangedDownload.h"
#include "transfer/ResumeMap.h"
#include "transfer/StoreAnswers.h"
#include "transfer/StoreRequest.h"

namespace pellora {

namespace {

// A failed upload's blocks with the authorisation they were made under: the contexts belong to
// the token (and the object it grants) and to the store at the upload address.
struct QiNiuResume {
    QiNiuUploadState state;
    std::string token;
    std::string uploadUrl;
};

// Never destroyed: an upload still running at exit may reach it.
ResumeMap<QiNiuResume>& resumeMap() {
    static auto* map = new ResumeMap<QiNiuResume>;
    return *map;
}

// A stored state fits only the same authorisation at the same store, and only as whole blocks of
// this file, one context each.
bool fitsUpload(const QiNiuResume& stored, const QiNiuUploadInfo& info, long long fileSize) {
    const QiNiuUploadState& state = stored.state;
    return stored.token == info.token && stored.uploadUrl == info.upload_url && state.offset >= 0 &&
           state.offset <= fileSize && state.offset % QiNiuApi::kBlockSize == 0 &&
           static_cast<long long>(state.ctxs.size()) == state.offset / QiNiuApi::kBlockSize &&
           !state.upload_host.empty();
}

}  // namespace

QiNiuApi::QiNiuApi() : QiNiuApi(nullptr) {}

QiNiuApi::QiNiuApi(const std::string* proxy) : proxy_(proxy) {}

QiNiuApi::~QiNiuApi() = default;

CreateBlockResponse QiNiuApi::createBlock(const std::string& hostUrl, const std::string& token,
                                          long long blockSize, const char* bytes, IProcessCallback* progress,
                                          long long offset, long long fileSize) {
    Request request("QiNiuApi::createBlock");
    prepareStoreRequest(request, hostUrl + "/mkblk/" + toString(blockSize), proxy_);
    request.addHeader("Content-Type", "application/octet-stream")
        .addHeader("Authorization", "UpToken " + token);
    request.setPost(
        RequestBody("application/octet-stream", bytes, static_cast<int>(blockSize), RequestBody::kBytes));
    request.setProgressCallback(progress, true, offset, fileSize);
    HttpResponse response;
    JsonQtDocument answer;
    executeRequest(response, request, answer);
    return readStoreAnswer(&CreateBlockResponse::fromJson, answer.root(), request);
}

QiNiuUploadResult QiNiuApi::createFile(const std::string& url, const std::string& token, long long fileSize,
                                       const std::string& contexts) {
    Request request("QiNiuApi::createFile");
    prepareStoreRequest(request, url + "/mkfile/" + toString(fileSize), proxy_);
    request.addHeader("Content-Type", "text/plain").addHeader("Authorization", "UpToken " + token);
    request.setPost(RequestBody("text/plain", contexts, RequestBody::kText));
    HttpResponse response;
    JsonQtDocument answer;
    executeRequest(response, request, answer);
    return readStoreAnswer(&QiNiuUploadResult::fromJson, answer.root(), request);
}

QiNiuUploadResult QiNiuApi::uploadBlocks(const QiNiuUploadInfo& info, const LocalPath& path,
                                         const std::string& key, IProcessCallback* progress) {
    BlockReader reader(path.getUtf8(), kBlockSize);
    const long long total = reader.fileSize();
    QiNiuUploadState state;
    state.offset = 0;
    state.upload_host = info.upload_url;
    const std::optional<QiNiuResume> stored = resumeMap().find(key);
    if (stored && fitsUpload(*stored, info, total)) {
        state = stored->state;
    } else if (stored) {
        // Made under another authorisation, those blocks make no file of this one.
        resumeMap().remove(key);
    }
    reader.seek(state.offset);
    try {
        while (const int n = reader.next()) {
            throwIfTransferCanceled(progress);
            const uint32_t crc = crc32(reader.data(), n);
            const CreateBlockResponse block =
                createBlock(state.upload_host, info.token, n, reader.data(), progress, state.offset, total);
            if (block.crc32 != static_cast<long long>(crc)) {
                throw NimbException("upload block failed");
            }
            state.last_ctx = block.ctx;
            // The store names the host of the next block; none keeps the one in use.
            if (!block.host.empty()) {
                state.upload_host = block.host;
            }
            state.addCtxs(block.ctx);
            state.offset += n;
        }
        const QiNiuUploadResult result =
            createFile(info.upload_url, info.token, state.offset, state.getCtxs());
        resumeMap().remove(key);
        return result;
    } catch (const NimbException& error) {
        // Contexts or a token the store refuses for good must not be tried again.
        if (isDefinitiveRefusal(error)) {
            resumeMap().remove(key);
        } else {
            resumeMap().store(key, QiNiuResume{state, info.token, info.upload_url});
        }
        throw;
    }
}

bool QiNiuApi::isUploading(const std::string& key) {
    return resumeMap().contains(key);
}

void QiNiuApi::clearUploadState(const std::string& key) {
    resumeMap().remove(key);
}

bool QiNiuApi::download(const std::string& url, const std::string& localPath, const std::string& sha1,
                        IProcessCallback* progress) {
    return RangedDownload("QiNiuApi::download", "QN DownLoad Fail.", proxy_)
        .run(url, localPath, sha1, progress);
}

}  // namespace pellora
