#include "transfer/RangedDownload.h"

#include <utility>

#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/util/TextUtil.h"
#include "transfer/PartFile.h"
#include "transfer/StoreAnswers.h"
#include "transfer/StoreRequest.h"

namespace pellora {

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusPartial = 206;
constexpr int kStatusRangeNotSatisfiable = 416;
constexpr const char* kSha1Mismatch = "file sha1 mismatch after download file!";

// The whole length that an unsatisfiable range's answer names ("bytes */length"); -1 without one.
long long objectLength(const std::vector<std::string>& headers) {
    const auto value = findAnswerHeader(headers, "Content-Range");
    const auto range = value ? parseContentRange(*value) : std::nullopt;
    return range && range->first < 0 ? range->total : -1;
}

}  // namespace

RangedDownload::RangedDownload(std::string tag, std::string failure, const std::string* proxy)
    : tag_(std::move(tag)), failure_(std::move(failure)), proxy_(proxy) {}

bool RangedDownload::run(const std::string& url, const std::string& target, const std::string& sha1,
                         IProcessCallback* progress) {
    // The SHA-1 names a file: anything but hex digits could name another one.
    const auto name = sha1FileName(sha1);
    if (!name) {
        throw NimbException("the download's SHA-1 is not 40 hex digits");
    }
    PartFile part(target, *name + ".sha1");
    const int64_t have = part.resume([progress] { return isTransferCanceled(progress); });
    if (have < 0) {
        return false;
    }

    Request request(tag_);
    prepareStoreRequest(request, url, proxy_);
    request.setGet();
    request.addHeader("Range", "bytes=" + toString(static_cast<long long>(have)) + "-");
    request.setProgressCallback(progress, false, have, 0);
    part_ = &part;
    decided_ = false;
    count_ = CountedBody(CountedBody::Length::kRequired);
    // The part file is this run's only.
    struct Reset {
        PartFile*& part;
        ~Reset() { part = nullptr; }
    } reset{part_};

    HttpResponse response;
    try {
        response = request.performToSink(*this);
    } catch (const NimbException&) {
        dropIfEmpty(part);
        throw;
    }
    if (isTransferCanceled(progress)) {
        dropIfEmpty(part);
        return false;
    }
    const int status = response.getStatus();
    if (response.getCurlCode() == 0 && status == kStatusRangeNotSatisfiable) {
        // Nothing lies past the part file's end: right when the object is exactly that long. A part
        // file the object does not fit would be refused the same way for ever.
        if (objectLength(response.getHeaders()) != have) {
            part.discard();
            throw NimbException(failure_, status);
        }
    } else if (!response.isSuccess() || (!decided_ && !acceptAnswer(status, response.getHeaders()))) {
        // (An answer without body bytes is looked at only now.)
        dropIfEmpty(part);
        throw NimbException(failure_, status);
    } else if (!count_.complete(response.getHeaders())) {
        // The body ended before the length its answer announced: what came is kept for the next try,
        // as after a cut connection.
        dropIfEmpty(part);
        throw NimbException(count_.failure(failure_, response.getHeaders()));
    }
    if (part.sha1Hex() != *name) {
        part.discard();
        throw NimbException(kSha1Mismatch);
    }
    part.moveToTarget();
    return true;
}

bool RangedDownload::begin(int status, const std::vector<std::string>& headers) {
    decided_ = true;
    return count_.begin(headers) && acceptAnswer(status, headers);
}

size_t RangedDownload::write(const char* data, size_t n) {
    if (!count_.take(n) || !part_->append(data, n)) {
        return 0;
    }
    return n;
}

void RangedDownload::dropIfEmpty(PartFile& part) {
    // Bytes are kept for the next try; an empty part file (and its folder) would only be left over.
    if (part.size() == 0) {
        part.discard();
    }
}

bool RangedDownload::acceptAnswer(int status, const std::vector<std::string>& headers) {
    if (status == kStatusOk) {
        // The whole object from its first byte: what the part file held is replaced.
        part_->restart();
        return true;
    }
    if (status != kStatusPartial) {
        return false;
    }
    const auto value = findAnswerHeader(headers, "Content-Range");
    const auto range = value ? parseContentRange(*value) : std::nullopt;
    return range && range->first == part_->size();
}

}  // namespace pellora
