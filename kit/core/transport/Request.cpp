/*
 * Collects the settings of one HTTP exchange and runs it on a pooled libcurl transfer. The setters
 * pass most values straight to transfer_ and keep the speed-limit flags in info_; the perform
 * methods differ in where the answer's body goes and then all run execute. That method applies the
 * current limits, refuses what must not be sent, performs, follows a permitted redirect, dumps the
 * exchange and finally turns failures into exceptions. URL, method and body must be set before a
 * perform.
 */
#include "core/transport/Request.h"

#include <cstring>

#include "core/logging/ReqResDumper.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/NimbException.h"
#include "core/transport/RedirectRule.h"
#include "core/transport/TransferLimits.h"
#include "core/util/StdioFile.h"
#include "core/util/TextUtil.h"
#include "core/util/UrlUtil.h"

namespace pellora {

namespace {

// Null holds no line break, so a null name or value passes this check.
bool holdsLineBreak(const char* text) {
    return text != nullptr && std::strpbrk(text, "\r\n") != nullptr;
}

bool isFollowedRedirect(int status) {
    return status == 301 || status == 302;
}

// With the default limit the text reads "request body larger than the limit of 67108864 bytes".
std::string overLimitText(const char* what, int64_t limit) {
    return std::string(what) + " larger than the limit of " + toString(static_cast<long long>(limit)) +
           " bytes";
}

}  // namespace

Request::Request(const std::string& tag) {
    info_.tag = tag;
    // These values stay in force until setTimeouts replaces both of them.
    transfer_.setTimeouts(kDefaultTotalTimeout, kDefaultConnectTimeout);
}

Request::~Request() = default;

Request& Request::setUrl(const std::string& url) {
    url_ = url;
    return *this;
}

Request& Request::addHeader(const char* name, const char* value) {
    // A line break would let the text add header lines of its own.
    if (holdsLineBreak(name) || holdsLineBreak(value)) {
        throw NimbException("line break in header " + toString(name));
    }
    if (!transfer_.appendHeader(name, value)) {
        throw NimbException("curl addHeader return NULL");
    }
    return *this;
}

Request& Request::addHeader(const char* name, const std::string& value) {
    return addHeader(name, value.c_str());
}

Request& Request::addHeader(const char* name, bool value) {
    return addHeader(name, value ? "true" : "false");
}

void Request::setGet() {
    transfer_.setMethod(kMethodGet);
    transfer_.setBody(nullptr, 0, false);
}

void Request::setBody(const RequestBody& body, bool isFile) {
    // Refused before anything is copied or sent.
    const int64_t limit = TransferLimits::fromDeployment().maxMemoryBody;
    // A file body's size is not compared, since its data is only the path. A memory body of
    // exactly the limit still passes.
    if (!isFile && body.getSize() > limit) {
        throw NimbException(overLimitText("request body", limit));
    }
    transfer_.setBody(body.getData(), body.getSize(), isFile);
}

void Request::setPost(const RequestBody& body) {
    transfer_.setMethod(kMethodPost);
    setBody(body, false);
    // Set only after setBody has accepted the body; execute reads the flag to choose the send
    // speed. Text bodies leave it false.
    info_.uploadLimited = body.isBinary();
}

void Request::setPut(const RequestBody& body) {
    transfer_.setMethod(kMethodPut);
    // For a file, getData yields the path and the true flag tells the transfer to treat it as one;
    // execute later checks that the file opens.
    setBody(body, body.isFile());
    info_.uploadLimited = body.isBinary();
}

void Request::setDelete() {
    transfer_.setMethod(kMethodDelete);
    transfer_.setBody(nullptr, 0, false);
}

void Request::setDelete(const RequestBody& body) {
    transfer_.setMethod(kMethodDelete);
    setBody(body, false);
    // A body sent with DELETE is never speed-limited, not even a binary one.
    info_.uploadLimited = false;
}

void Request::setProgressCallback(IProcessCallback* callback, bool upload, long long offset,
                                  long long total) {
    transfer_.setProgress(callback, upload, offset, total);
}

void Request::setProxy(const std::string& hostPort) {
    transfer_.setOwnProxy(hostPort);
}

void Request::setSkipHostCheck(bool skip) {
    transfer_.setSkipHostCheck(skip);
}

void Request::setConnectAddress(const std::string& ip) {
    transfer_.setConnectAddress(ip);
}

void Request::setDnsCacheOff(bool off) {
    transfer_.setDnsCacheOff(off);
}

void Request::setRetryTimes(int times) {
    // Only recorded in info_; execute makes no further attempts because of it.
    info_.retryCount = times;
}

void Request::setTimeouts(int total, int connect) {
    transfer_.setTimeouts(total, connect);
}

bool Request::usesProxy() const {
    return NetworkSettings::instance().hasProxy() || !transfer_.getOwnProxy().empty();
}

std::string Request::getErrorText(int curlCode) const {
    // Checked first, so that text left in the error buffer is not reported for a success.
    if (curlCode == 0) {
        return std::string();
    }
    const char* buffer = transfer_.getErrorBuffer();
    if (buffer[0] != '\0') {
        return buffer;
    }
    return curl_easy_strerror(static_cast<CURLcode>(curlCode));
}

std::string Request::getOrigin() const {
    UrlOrigin origin;
    // Parsed from url_ on each call, so after replaceHost the result names the new host.
    origin.parse(url_);
    if (origin.scheme.empty()) {
        return std::string();
    }
    return origin.scheme + "://" + origin.host;
}

std::string Request::getMethodName() const {
    switch (transfer_.getMethod()) {
        case kMethodGet:
            return "GET";
        case kMethodPost:
            return "POST";
        case kMethodPut:
            return "PUT";
        case kMethodDelete:
            return "DEL";
        default:
            return "UNKNOWN";
    }
}

HttpResponse Request::perform() {
    HttpResponse response;
    execute(response);
    return response;
}

HttpResponse Request::performDownload() {
    // execute reads this flag when it sets the receive speed, so it must be set before perform.
    info_.downloadLimited = true;
    return perform();
}

HttpResponse Request::performToFile(const std::string& path) {
    info_.downloadLimited = true;
    HttpResponse response(path);
    execute(response);
    return response;
}

HttpResponse Request::performToSink(IBodySink& sink) {
    info_.downloadLimited = true;
    HttpResponse response(&sink);
    execute(response);
    return response;
}

void Request::execute(HttpResponse& response) {
    // Handed over on each perform because replaceHost may have changed url_ since the last
    // attempt.
    transfer_.setUrl(url_);

    // Limits are read now, so a change of the settings reaches the next exchange. Text bodies are
    // never limited; a negative limit sets none.
    const NetworkSettings& settings = NetworkSettings::instance();
    const int uploadLimit = settings.getUploadSpeedLimit();
    const int downloadLimit = settings.getDownloadSpeedLimit();
    // The setting is multiplied by 1024, so 512 becomes 524288. The 1024LL factor makes the
    // product 64 bits wide, which keeps a large int setting from overflowing; -1 stands for no
    // limit.
    transfer_.setMaxSendSpeed(info_.uploadLimited && uploadLimit >= 0 ? uploadLimit * 1024LL : -1);
    transfer_.setMaxRecvSpeed(info_.downloadLimited && downloadLimit >= 0 ? downloadLimit * 1024LL : -1);
    const TransferLimits limits = TransferLimits::fromDeployment();
    transfer_.setLowSpeedLimit(limits.lowSpeedBytes, limits.lowSpeedSeconds);
    response.setMemoryLimit(static_cast<size_t>(limits.maxMemoryBody));

    // Services and stores name the URLs: in another scheme libcurl would write a local file or hand
    // the path to another protocol's server. No other address or proxy makes such a URL work.
    std::string scheme;
    if (!CurlTransfer::speaksSchemeOf(url_, scheme)) {
        throw NimbException("Protocol \"" + scheme + "\" not allowed: only http and https are spoken");
    }

    // Sending an empty body in place of a file that cannot be read would store an empty object.
    if (transfer_.getMethod() == kMethodPut && transfer_.isBodyFile()) {
        // Opened only as a test, inside its own scope and before the exchange starts, so a missing
        // or unreadable file fails without any request being sent.
        StdioFile file(transfer_.getBodyData());
        if (!file.open(kFileModeRead)) {
            throw NimbException("upload file cannot be opened: " + transfer_.getBodyData());
        }
    }

    info_.start.reset();
    // The first pass stops at a redirect, so that the rule can judge its target before anything is
    // sent there.
    int code = transfer_.performPooled(response, false);
    // A redirect the rule refuses is not followed: its answer stays the result.
    if (code == CURLE_OK && isFollowedRedirect(response.getStatus()) &&
        RedirectRule(url_, transfer_.carriesCredentials()).follow(transfer_.getRedirectUrl())) {
        // The same response object takes the next answer, so the redirect's own body is dropped
        // first.
        response.discardBody();
        code = transfer_.performPooled(response, true);
    }
    info_.end.reset();

    // Dumped before the checks below, so that exchanges which end in an exception are dumped too.
    ReqResDumper::dump(*this, response, transfer_);
    // Comes before the curl code is examined, so an oversized answer is reported with its limit
    // and not as a transport failure.
    if (response.exceedsMemoryLimit()) {
        throw NimbException(overLimitText("answer body", limits.maxMemoryBody));
    }
    throwIfCurlError(code, response.getStatus());
}

// Sorts the listed curl codes into the kinds of NimbHttpException and passes the HTTP status on as
// its code. For example, CURLE_COULDNT_CONNECT (7) with status 0 gives an exception whose
// getCurlCode is 7, getCode is 0 and isConnectException is true.
void Request::throwIfCurlError(int code, int status) const {
    int kind = NimbHttpException::kNone;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            kind = NimbHttpException::kConnectFailure;
            break;
        // Both mean that the transfer broke while the answer was arriving. None of the exception's
        // four timeout, socket and connect queries is true for this kind; only getKind shows it.
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            kind = NimbHttpException::kReceiveFailure;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            kind = NimbHttpException::kSocketTimeout;
            break;
        default:
            return;
    }
    throw NimbHttpException(kind, code, status, getErrorText(code));
}

}  // namespace pellora
