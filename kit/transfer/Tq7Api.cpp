/*
 * Uploads files in one request or in parts, and downloads them through RangedDownload. A multipart
 * upload starts at the store, sends the parts in order and then completes, with signer_ supplying
 * a signed step before each part and before the completion. What a failed upload achieved is kept
 * in one resume map shared by the whole process, under the caller's key. The next uploadMultipart
 * with that key continues from it if it still fits, and abortMultipart takes it out and ends it at
 * the store.
 */
#include "transfer/Tq7Api.h"

#include <optional>
#include <utility>

#include "core/json/JsonQtDocument.h"
#include "core/retry/RetryRequest.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"
#include "core/util/TextUtil.h"
#include "model/NewFileName.h"
#include "pellora/Session.h"
#include "pellora/TQ7UploadAuthInfo.h"
#include "transfer/BlockReader.h"
#include "transfer/RangedDownload.h"
#include "transfer/ResumeMap.h"
#include "transfer/StoreAnswers.h"
#include "transfer/StoreRequest.h"

namespace pellora {

namespace {

// Tell signer_ which kind of step the signature is for.
constexpr const char* kStageUploading = "uploading";
constexpr const char* kStageComplete = "complete";
constexpr const char* kStageAbort = "abort";

// Never destroyed: an upload still running at exit may reach it.
ResumeMap<Tq7UploadState>& resumeMap() {
    // One map for all Tq7Api objects, so an upload can be resumed or aborted through another
    // object. It lives in memory only and is gone when the process ends.
    static auto* map = new ResumeMap<Tq7UploadState>;
    return *map;
}

// Date, authorization and type come from the same signed step and have to be sent unchanged
// together.
void addStepHeaders(Request& request, const Tq7BlockUploadInfo& step) {
    request.addHeader("date", step.date)
        .addHeader("authorization", step.authorization)
        .addHeader("Content-Type", step.content_type);
}

// A stored state fits only the same object, and only a file at least as long as its parts.
bool fitsUpload(const Tq7UploadState& state, const TQ7UploadAuthInfo& info, long long fileSize) {
    // The upload was started with this object key and content type, so both must be the same. If
    // the parts fill the file exactly, say 4 parts and a file of 4 * kPartSize, the state fits and
    // only the completion remains.
    return state.objectKey == info.object_key && state.contentType == info.content_type &&
           static_cast<long long>(state.etags.size()) * Tq7Api::kPartSize <= fileSize;
}

}  // namespace

Tq7Api::Tq7Api() : Tq7Api(nullptr) {}

Tq7Api::Tq7Api(const std::string* proxy) : Tq7Api(proxy, documentServiceStepSigner(nullptr)) {}

// The proxy is kept as a pointer, so a string passed here must outlive this object; null means no
// proxy.
Tq7Api::Tq7Api(const std::string* proxy, Tq7StepSigner signer) : proxy_(proxy), signer_(std::move(signer)) {}

Tq7Api::~Tq7Api() = default;

void Tq7Api::prepare(Request& request, const std::string& url) const {
    prepareStoreRequest(request, url, proxy_);
}

void Tq7Api::send(Request& request, HttpResponse& response, JsonQtDocument& answer) {
    executeRequest(response, request, answer);
}

std::string Tq7Api::upload(const TQ7UploadAuthInfo& info, const LocalPath& path, IProcessCallback* progress) {
    Request request("Tq7Api::upload");
    prepare(request, info.upload_url);
    // Date and authorization are taken as the service issued them; nothing is signed here.
    request.addHeader("Content-Type", info.content_type)
        .addHeader("date", info.date)
        .addHeader("authorization", info.authorization)
        .addHeader("x-tqs-newfilename-in-body", info.newfilename_in_body);
    request.setPut(RequestBody(info.content_type, path.getUtf8(), RequestBody::kFile));
    request.setProgressCallback(progress, true, 0, getFileSize(path));
    HttpResponse response;
    JsonQtDocument answer;
    send(request, response, answer);
    return readNewFileName(answer.root());
}

std::string Tq7Api::initMutiPartUpload(const TQ7UploadAuthInfo& info) {
    Request request("Tq7Api::initMutiPartUpload");
    prepare(request, info.upload_url);
    request.addHeader("Content-Type", info.content_type)
        .addHeader("date", info.date)
        .addHeader("authorization", info.authorization);
    // The start request has an empty body; its content type is also the one remembered for the
    // resume check.
    request.setPost(RequestBody(info.content_type, std::string(), RequestBody::kText));
    HttpResponse response;
    JsonQtDocument answer;
    send(request, response, answer);
    // The upload id is in XML, so it is read from the raw body and not from the JSON document that
    // send takes.
    return readUploadId(response.getBody());
}

std::string Tq7Api::uploadPart(const Tq7BlockUploadInfo& step, const std::string& uploadId, int partNumber,
                               const char* bytes, int count, IProcessCallback* progress, long long offset,
                               long long fileSize) {
    (void)uploadId;  // part of the signed URL already
    Request request("Tq7Api::uploadPart");
    prepare(request, step.url);
    addStepHeaders(request, step);
    request.setPut(RequestBody(step.content_type, bytes, count, RequestBody::kBytes));
    // offset is the number of bytes before this part, so progress is reported against the whole
    // file and does not restart with each part.
    request.setProgressCallback(progress, true, offset, fileSize);
    HttpResponse response;
    JsonQtDocument answer;
    send(request, response, answer);
    // The status goes into the exception, because uploadMultipart decides by it whether the upload
    // can be resumed.
    if (!response.isSuccess()) {
        throw NimbException("uploadPart partNumber " + toString(partNumber) +
                                " fail ! Response Code:" + toString(response.getStatus()),
                            response.getStatus());
    }
    // A part committed without its tag would complete an object the store cannot assemble.
    const auto etag = findAnswerHeader(response.getHeaders(), "ETag");
    const std::string value = etag ? unquoteEtag(*etag) : std::string();
    if (value.empty()) {
        throw NimbException(
            "uploadPart partNumber" + toString(partNumber) + ": can't find ETag in Response Header",
            response.getStatus());
    }
    return value;
}

void Tq7Api::completeMutipartUpload(const Tq7BlockUploadInfo& step, const std::string& uploadId,
                                    const std::vector<std::string>& etags) {
    (void)uploadId;  // part of the signed URL already
    Request request("Tq7Api::completeMutipartUpload");
    prepare(request, step.url);
    addStepHeaders(request, step);
    // The position in etags gives the part number, so the vector must hold one tag for each part,
    // in order.
    request.setPost(RequestBody(step.content_type, completeMultipartXml(etags), RequestBody::kText));
    HttpResponse response;
    JsonQtDocument answer;
    send(request, response, answer);
    throwIfErrorDocument(response.getBody(), response.getStatus(), request);
}

void Tq7Api::abortMutiPartUpload(const Tq7BlockUploadInfo& step) {
    Request request("Tq7Api::abortMutiPartUpload");
    prepare(request, step.url);
    addStepHeaders(request, step);
    request.setDelete();
    HttpResponse response;
    JsonQtDocument answer;
    send(request, response, answer);
}

// state and atStore are references so that the caller still sees, after an exception, which parts
// were stored and whether a store request was running.
void Tq7Api::uploadParts(const Session& session, const TQ7UploadAuthInfo& info, const std::string& path,
                         Tq7UploadState& state, IProcessCallback* progress, bool& atStore) {
    BlockReader reader(path, kPartSize);
    const long long total = reader.fileSize();
    // The number of tags gives the place to go on: with 2 tags reading starts at 2 * kPartSize and
    // the next part is number 3.
    reader.seek(static_cast<long long>(state.etags.size()) * kPartSize);
    int partNumber = static_cast<int>(state.etags.size()) + 1;
    long long offset = reader.position();
    while (const int n = reader.next()) {
        // Checked before a step is signed, so a cancel between parts costs no further request.
        throwIfTransferCanceled(progress);
        const Tq7BlockUploadInfo step =
            signer_(session, info.object_key, kStageUploading, state.uploadId, info.content_type, partNumber);
        // True only while the store is being asked. An exception leaves it true, whereas one from
        // signer_ or from a cancel finds it false and is not taken for a refusal by the store.
        atStore = true;
        // The tag is added only after uploadPart has returned, so a failed part leaves none and is
        // the first one sent next time.
        state.etags.push_back(
            uploadPart(step, state.uploadId, partNumber, reader.data(), n, progress, offset, total));
        atStore = false;
        offset += n;
        ++partNumber;
    }
    // The completion concerns no single part, hence part number 0.
    const Tq7BlockUploadInfo step =
        signer_(session, info.object_key, kStageComplete, state.uploadId, info.content_type, 0);
    atStore = true;
    completeMutipartUpload(step, state.uploadId, state.etags);
    atStore = false;
}

void Tq7Api::uploadMultipart(const Session& session, const TQ7UploadAuthInfo& info, const LocalPath& path,
                             const std::string& key, IProcessCallback* progress) {
    const long long fileSize = getFileSize(path);
    // find copies the entry and leaves it in the map, so a resumed upload stays visible to
    // isUploading and abortMultipart while it runs.
    std::optional<Tq7UploadState> stored = resumeMap().find(key);
    if (stored && !fitsUpload(*stored, info, fileSize)) {
        stored.reset();
    }
    Tq7UploadState state;
    if (stored) {
        state = std::move(*stored);
    } else {
        state.objectKey = info.object_key;
        state.contentType = info.content_type;
        // Outside the try block: when the start fails there is no upload id, and nothing is
        // stored.
        state.uploadId = initMutiPartUpload(info);
    }
    bool atStore = false;
    try {
        uploadParts(session, info, path.getUtf8(), state, progress, atStore);
    } catch (const NimbException& error) {
        // An upload id the store refuses for good (expired, unknown) must not be tried again.
        if (atStore && isDefinitiveRefusal(error)) {
            resumeMap().remove(key);
        } else {
            // Also reached by a cancel, which therefore keeps the finished parts. A 403 from
            // signer_ comes here too, while a 403 from the store removes the entry.
            resumeMap().store(key, state);
        }
        throw;
    }
    resumeMap().remove(key);
}

void Tq7Api::abortMultipart(const Session& session, const std::string& key) {
    // Taken out before the request is sent, so the entry is gone even if the abort fails, and a
    // second call with the key returns at once.
    const std::optional<Tq7UploadState> state = resumeMap().take(key);
    if (!state) {
        return;
    }
    // Object key and type come from the stored state, since the caller supplies only the key.
    const Tq7BlockUploadInfo step =
        signer_(session, state->objectKey, kStageAbort, state->uploadId, state->contentType, 0);
    abortMutiPartUpload(step);
}

// True while a state is stored: after a failed upload that may be resumed, and during its
// resumption. A first upload that is still running has no entry yet and gives false.
bool Tq7Api::isUploading(const std::string& key) {
    return resumeMap().contains(key);
}

bool Tq7Api::download(const std::string& url, const std::string& localPath, const std::string& sha1,
                      IProcessCallback* progress) {
    // A new RangedDownload serves each call, with the same proxy as the uploads.
    return RangedDownload("Tq7Api::download", "TQ7 DownLoad Fail.", proxy_)
        .run(url, localPath, sha1, progress);
}

}  // namespace pellora
