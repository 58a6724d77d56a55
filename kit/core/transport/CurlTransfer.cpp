#include "core/transport/CurlTransfer.h"

#include "core/config/DeploymentSettings.h"
#include "core/task/IProcessCallback.h"
#include "core/transport/CurlHandlePool.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/RedirectRule.h"
#include "core/util/HeaderNames.h"
#include "core/util/TextUtil.h"
#include "core/util/UrlUtil.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace pellora {

// Sets one option; the first failing option ends the setup with its code.
#define PELLORA_SETOPT(handle, option, value)                                \
    do {                                                                     \
        const CURLcode setoptCode = curl_easy_setopt(handle, option, value); \
        if (setoptCode != CURLE_OK) {                                        \
            return setoptCode;                                               \
        }                                                                    \
    } while (false)

namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// Host and port of a URL as libcurl itself reads them (the port defaults by scheme).
bool urlHostAndPort(const std::string& url, std::string& host, std::string& port) {
    std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    char* hostText = nullptr;
    char* portText = nullptr;
    const bool ok = curl_url_get(parsed.get(), CURLUPART_HOST, &hostText, 0) == CURLUE_OK &&
                    curl_url_get(parsed.get(), CURLUPART_PORT, &portText, CURLU_DEFAULT_PORT) == CURLUE_OK;
    std::unique_ptr<char, CurlTextDeleter> hostOwner(hostText);
    std::unique_ptr<char, CurlTextDeleter> portOwner(portText);
    if (!ok) {
        return false;
    }
    host = hostText;
    port = portText;
    return true;
}

// The scheme libcurl reads from url, or guesses as it does for a URL without one; "" when it
// cannot read the URL.
std::string urlScheme(const std::string& url) {
    std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(),
                                CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::string();
    }
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) {
        return std::string();
    }
    std::unique_ptr<char, CurlTextDeleter> owner(scheme);
    const std::string text = scheme;
    return toLowerRange(text, 0, static_cast<unsigned>(text.size()));
}

// Whether every byte of url is printable ASCII other than the blank: libcurl refuses any other in
// a URL, wherever it stands.
bool isPlainUrl(const std::string& url) {
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

// urlHostAndPort, remembered per thread for the last scheme and authority: what libcurl reads as
// host and port lies before the first '/', '?' or '#' after "://", so URLs that agree up to there
// give the same answer.
bool cachedUrlHostAndPort(const std::string& url, std::string& host, std::string& port) {
    struct Last {
        std::string prefix;
        std::string host;
        std::string port;
    };
    thread_local Last last;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos || !isPlainUrl(url)) {
        return urlHostAndPort(url, host, port);
    }
    const size_t end = url.find_first_of("/?#", scheme + 3);
    const size_t length = end == std::string::npos ? url.size() : end;
    if (!last.prefix.empty() && last.prefix.size() == length && url.compare(0, length, last.prefix) == 0) {
        host = last.host;
        port = last.port;
        return true;
    }
    if (!urlHostAndPort(url, host, port)) {
        return false;
    }
    last.prefix.assign(url, 0, length);
    last.host = host;
    last.port = port;
    return true;
}

// The capture buffers a finished transfer leaves to the next one on its thread, so that capturing
// allocates nothing once they have grown.
struct SpareCapture {
    CurlDebugCapture capture;
    ~SpareCapture() { gone = true; }
    static thread_local bool gone;
};
thread_local bool SpareCapture::gone = false;

SpareCapture& spareCapture() {
    thread_local SpareCapture spare;
    return spare;
}

long curlProxyType(int kind) {
    switch (kind) {
        case kProxySocks4:
            return CURLPROXY_SOCKS4;
        case kProxySocks5:
            return CURLPROXY_SOCKS5;
        default:
            return CURLPROXY_HTTP;
    }
}

}  // namespace

CurlTransfer::CurlTransfer() = default;

CurlTransfer::~CurlTransfer() {
    // Left to the thread's next transfer, unless the thread is ending.
    if (!SpareCapture::gone && debugCapture_.text.capacity() > spareCapture().capture.text.capacity()) {
        std::swap(debugCapture_, spareCapture().capture);
    }
}

void CurlDebugCapture::clear() {
    text.clear();
    sentHeaderBytes.clear();
    sentHeaderEnds.clear();
}

CurlDebugInfo CurlDebugCapture::toInfo() const {
    CurlDebugInfo info;
    info.text = text;
    // Runs of printable bytes are the lines; a byte outside the range ends a run, so line ends cut
    // the lines and empty lines vanish. A NUL ends its piece, and a run still open at the end of a
    // piece is dropped.
    size_t pieceBegin = 0;
    for (const size_t pieceEnd : sentHeaderEnds) {
        const char* data = sentHeaderBytes.data();
        size_t begin = pieceBegin;
        for (size_t i = pieceBegin; i < pieceEnd; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (c == 0) {
                break;
            }
            if (c >= 0x20 && c <= 0x7F) {
                continue;
            }
            if (i > begin) {
                info.sentHeaders.emplace_back(data + begin, i - begin);
            }
            begin = i + 1;
        }
        pieceBegin = pieceEnd;
    }
    return info;
}

bool CurlTransfer::appendHeader(const char* name, const char* value) {
    try {
        headers_.append(name, value);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CurlTransfer::setBody(const char* data, int64_t size, bool isFile) {
    if (data != nullptr && size > 0) {
        body_.assign(data, static_cast<size_t>(size));
    } else {
        body_.clear();
    }
    bodySize_ = size;
    bodyIsFile_ = isFile;
}

void CurlTransfer::setLowSpeedLimit(long bytesPerSecond, long seconds) {
    lowSpeedBytes_ = bytesPerSecond;
    lowSpeedSeconds_ = seconds;
}

bool CurlTransfer::speaksSchemeOf(const std::string& url, std::string& scheme) {
    // The usual case needs no parsing.
    if (equalsNoCaseAt(url, 0, "https://") || equalsNoCaseAt(url, 0, "http://")) {
        return true;
    }
    scheme = urlScheme(url);
    return scheme.empty() || scheme == "http" || scheme == "https";
}

bool CurlTransfer::carriesCredentials() const {
    return headers_.any([](const char* line) {
        const char* colon = std::strchr(line, ':');
        return isCredentialHeader(colon != nullptr ? std::string(line, colon) : std::string(line));
    });
}

void CurlTransfer::setTimeouts(int total, int connect) {
    totalTimeout_ = total;
    connectTimeout_ = connect;
}

void CurlTransfer::setProgress(IProcessCallback* callback, bool upload, long long offset, long long total) {
    progress_ = callback;
    progressUpload_ = upload;
    progressOffset_ = offset;
    progressTotal_ = total;
}

unsigned long CurlTransfer::optionShape(const Exchange& exchange) const {
    const ProxySettings& proxy = exchange.proxy;
    unsigned long proxyShape = 0;
    if (proxy.kind != kProxyNone) {
        proxyShape = proxy.host.empty() ? 1 : !proxy.user.empty() && !proxy.password.empty() ? 3 : 2;
    } else if (!ownProxy_.empty()) {
        proxyShape = 4;
    }
    unsigned long bits = 0;
    const bool flags[] = {maxRecvSpeed_ >= 0,
                          maxSendSpeed_ >= 0,
                          totalTimeout_ != 0,
                          connectTimeout_ != 0,
                          lowSpeedBytes_ > 0 && lowSpeedSeconds_ > 0,
                          followLocation_,
                          bodyIsFile_,
                          body_.empty(),
                          !headers_.empty(),
                          !exchange.caBundle->empty(),
                          !connectAddress_.empty(),
                          dnsCacheOff_,
                          progress_ != nullptr};
    for (const bool flag : flags) {
        bits = bits << 1 | (flag ? 1 : 0);
    }
    // Never 0, which a handle reports before its first setup.
    return ((bits << 3 | proxyShape) << 3 | static_cast<unsigned long>(method_ & 7)) << 1 | 1;
}

int CurlTransfer::performPooled(HttpResponse& response, bool followLocation) {
    const std::string key = getUrlHost(url_);
    CurlHandlePool& pool = CurlHandlePool::instance();
    CURL* handle = pool.take(key);
    followLocation_ = followLocation;
    Exchange exchange;
    exchange.proxy = NetworkSettings::instance().getProxy();
    exchange.deployment = DeploymentSettings::current();
    exchange.caBundle = &exchange.deployment->text(DeploymentSettings::kCaBundleKey);
    if (handle != nullptr) {
        // The exchange sets every option it uses. A handle whose last exchange set the same options
        // has each of them overwritten, so it needs no reset; any other one is reset first, so that
        // no option of that exchange lingers.
        char* lastShape = nullptr;
        curl_easy_getinfo(handle, CURLINFO_PRIVATE, &lastShape);
        if (reinterpret_cast<unsigned long>(lastShape) != optionShape(exchange)) {
            curl_easy_reset(handle);
        }
    } else {
        handle = curl_easy_init();
    }
    const int code = setupAndPerform(response, handle, exchange);
    if (code == CURLE_OK) {
        if (!pool.put(key, handle)) {
            curl_easy_cleanup(handle);
        }
    } else {
        // After a failure no connection of that host is reused.
        curl_easy_cleanup(handle);
        pool.discard(key);
    }
    return code;
}

int CurlTransfer::setupAndPerform(HttpResponse& response, CURL* handle, Exchange& exchange) {
    if (maxRecvSpeed_ >= 0) {
        PELLORA_SETOPT(handle, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(maxRecvSpeed_));
    }
    if (maxSendSpeed_ >= 0) {
        PELLORA_SETOPT(handle, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(maxSendSpeed_));
    }
    thread_local char errorBuffer[CURL_ERROR_SIZE];
    errorBuffer[0] = '\0';
    errorText_.clear();
    PELLORA_SETOPT(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    if (totalTimeout_ != 0) {
        PELLORA_SETOPT(handle, CURLOPT_TIMEOUT, static_cast<long>(totalTimeout_));
    }
    if (connectTimeout_ != 0) {
        PELLORA_SETOPT(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout_));
    }
    if (lowSpeedBytes_ > 0 && lowSpeedSeconds_ > 0) {
        PELLORA_SETOPT(handle, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytes_);
        PELLORA_SETOPT(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds_);
    }
    CURLcode code = applyProtocolRules(handle);
    if (code != CURLE_OK) {
        return code;
    }
    code = applyProxy(handle, exchange.proxy);
    if (code != CURLE_OK) {
        return code;
    }
    code = applyMethod(handle);
    if (code != CURLE_OK) {
        return code;
    }
    PELLORA_SETOPT(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2_0));
    PELLORA_SETOPT(handle, CURLOPT_NOSIGNAL, 1L);
    PELLORA_SETOPT(handle, CURLOPT_URL, url_.c_str());
    if (!headers_.empty()) {
        PELLORA_SETOPT(handle, CURLOPT_HTTPHEADER, headers_.list());
    }
    // Peer and host name are always verified; an address chosen for the host is reached through
    // CURLOPT_CONNECT_TO, so the certificate is checked against the name in the URL.
    PELLORA_SETOPT(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    PELLORA_SETOPT(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!exchange.caBundle->empty()) {
        PELLORA_SETOPT(handle, CURLOPT_CAINFO, exchange.caBundle->c_str());
    }
    PELLORA_SETOPT(handle, CURLOPT_PRIVATE, reinterpret_cast<char*>(optionShape(exchange)));
    code = applyConnectAddress(handle, exchange);
    if (code != CURLE_OK) {
        return code;
    }
    if (dnsCacheOff_) {
        PELLORA_SETOPT(handle, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    }
    PELLORA_SETOPT(handle, CURLOPT_WRITEFUNCTION, curlWriteCallback);
    PELLORA_SETOPT(handle, CURLOPT_WRITEDATA, &response);
    PELLORA_SETOPT(handle, CURLOPT_HEADERFUNCTION, curlHeaderCallback);
    PELLORA_SETOPT(handle, CURLOPT_HEADERDATA, &response);
    PELLORA_SETOPT(handle, CURLOPT_VERBOSE, 1L);
    PELLORA_SETOPT(handle, CURLOPT_DEBUGFUNCTION, curlDebugCallback);
    PELLORA_SETOPT(handle, CURLOPT_DEBUGDATA, &debugCapture_);
    if (!SpareCapture::gone && debugCapture_.text.capacity() < spareCapture().capture.text.capacity()) {
        std::swap(debugCapture_, spareCapture().capture);
    }
    debugCapture_.clear();
    if (progress_ != nullptr) {
        PELLORA_SETOPT(handle, CURLOPT_XFERINFOFUNCTION, curlProgressCallback);
        PELLORA_SETOPT(handle, CURLOPT_XFERINFODATA, this);
        PELLORA_SETOPT(handle, CURLOPT_NOPROGRESS, 0L);
    }

    std::optional<RedirectRule> redirectRule;
    if (followLocation_) {
        redirectRule.emplace(url_, carriesCredentials());
    }
    response.setRedirectRule(redirectRule ? &*redirectRule : nullptr);
    CURLcode result = curl_easy_perform(handle);
    response.setRedirectRule(nullptr);
    if (errorBuffer[0] != '\0') {
        errorText_ = errorBuffer;
    }
    // Nothing of this exchange stays reachable from the handle while it waits in the pool.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, nullptr);
    // A refused redirect ends the exchange at its answer: that answer is the result.
    if (result == CURLE_WRITE_ERROR && response.isRedirectRefused()) {
        result = CURLE_OK;
    }

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    addressInfo_ = CurlAddressInfo();
    char* ip = nullptr;
    long port = 0;
    if (curl_easy_getinfo(handle, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip != nullptr) {
        addressInfo_.primaryIp = ip;
    }
    if (curl_easy_getinfo(handle, CURLINFO_PRIMARY_PORT, &port) == CURLE_OK) {
        addressInfo_.primaryPort = static_cast<int>(port);
    }
    ip = nullptr;
    port = 0;
    if (curl_easy_getinfo(handle, CURLINFO_LOCAL_IP, &ip) == CURLE_OK && ip != nullptr) {
        addressInfo_.localIp = ip;
    }
    if (curl_easy_getinfo(handle, CURLINFO_LOCAL_PORT, &port) == CURLE_OK) {
        addressInfo_.localPort = static_cast<int>(port);
    }
    char* redirect = nullptr;
    const bool redirects = curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK;
    redirectUrl_ = redirects && redirect != nullptr ? redirect : "";
    response.finish(result, static_cast<int>(status));
    return result;
}

CURLcode CurlTransfer::applyProtocolRules(CURL* handle) {
    // The URL comes from services and stores: in any other scheme libcurl would read or write a
    // local file or hand the path to another protocol's server. Request refuses such a URL before it
    // performs; libcurl refuses it too (CURLE_UNSUPPORTED_PROTOCOL) before it connects.
    PELLORA_SETOPT(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    PELLORA_SETOPT(handle, CURLOPT_FOLLOWLOCATION, followLocation_ ? 1L : 0L);
    if (!followLocation_) {
        return CURLE_OK;
    }
    PELLORA_SETOPT(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // libcurl's own guard against leaving https, besides the rule checked at each answer; it never
    // sends the credentials it manages to another host either.
    const bool secure = equalsNoCaseAt(url_, 0, "https:");
    PELLORA_SETOPT(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    PELLORA_SETOPT(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
    return CURLE_OK;
}

CURLcode CurlTransfer::applyProxy(CURL* handle, const ProxySettings& proxy) {
    if (proxy.kind != kProxyNone) {
        if (proxy.host.empty()) {
            // A configured proxy without a host means no proxy at all, the own one included.
            PELLORA_SETOPT(handle, CURLOPT_PROXY, "");
            return CURLE_OK;
        }
        PELLORA_SETOPT(handle, CURLOPT_PROXYTYPE, curlProxyType(proxy.kind));
        const std::string address = proxy.host + ":" + std::to_string(proxy.port);
        PELLORA_SETOPT(handle, CURLOPT_PROXY, address.c_str());
        if (!proxy.user.empty() && !proxy.password.empty()) {
            PELLORA_SETOPT(handle, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
            PELLORA_SETOPT(handle, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
        }
    } else if (!ownProxy_.empty()) {
        PELLORA_SETOPT(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        PELLORA_SETOPT(handle, CURLOPT_PROXY, ownProxy_.c_str());
    }
    return CURLE_OK;
}

CURLcode CurlTransfer::applyMethod(CURL* handle) {
    switch (method_) {
        case kMethodGet:
            PELLORA_SETOPT(handle, CURLOPT_POST, 0L);
            return CURLE_OK;
        case kMethodPost:
            PELLORA_SETOPT(handle, CURLOPT_POST, 1L);
            return applyBody(handle);
        case kMethodPut:
            PELLORA_SETOPT(handle, CURLOPT_CUSTOMREQUEST, "PUT");
            if (!bodyIsFile_) {
                return applyBody(handle);
            }
            PELLORA_SETOPT(handle, CURLOPT_UPLOAD, 1L);
            // Every perform sends the file from its start.
            uploadFile_.setPath(body_);
            if (!uploadFile_.open(kFileModeRead)) {
                return CURLE_READ_ERROR;
            }
            PELLORA_SETOPT(handle, CURLOPT_READDATA, uploadFile_.getFile());
            PELLORA_SETOPT(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(uploadFile_.size()));
            return CURLE_OK;
        case kMethodDelete:
            PELLORA_SETOPT(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
            return applyBody(handle);
        default:
            return CURLE_OK;
    }
}

CURLcode CurlTransfer::applyBody(CURL* handle) {
    if (body_.empty()) {
        PELLORA_SETOPT(handle, CURLOPT_POSTFIELDS, "");
        return CURLE_OK;
    }
    // libcurl does not copy the bytes: it points at this transfer's own copy.
    PELLORA_SETOPT(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    PELLORA_SETOPT(handle, CURLOPT_POSTFIELDS, body_.data());
    return CURLE_OK;
}

CURLcode CurlTransfer::applyConnectAddress(CURL* handle, Exchange& exchange) {
    if (connectAddress_.empty()) {
        return CURLE_OK;
    }
    std::string host;
    std::string port;
    if (!cachedUrlHostAndPort(url_, host, port)) {
        return CURLE_URL_MALFORMAT;
    }
    const bool ipv6 = connectAddress_.find(':') != std::string::npos && connectAddress_.front() != '[';
    std::string& entry = exchange.connectToEntry;
    entry = host;
    entry += ':';
    entry += port;
    entry += ':';
    entry += ipv6 ? "[" + connectAddress_ + "]" : connectAddress_;
    entry += ':';
    entry += port;
    // One entry, held for the exchange: libcurl only reads the list.
    exchange.connectTo.data = entry.data();
    exchange.connectTo.next = nullptr;
    PELLORA_SETOPT(handle, CURLOPT_CONNECT_TO, &exchange.connectTo);
    return CURLE_OK;
}

int CurlTransfer::onProgress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    (void)ultotal;
    if (progress_ == nullptr) {
        return 0;
    }
    if (progress_->isCanceled()) {
        return -1;
    }
    if (progressUpload_) {
        progress_->progress(static_cast<double>(progressTotal_),
                            static_cast<double>(progressOffset_ + ulnow));
    } else if (progressTotal_ != 0) {
        progress_->progress(static_cast<double>(progressTotal_),
                            static_cast<double>(progressOffset_ + dlnow));
    } else if (dltotal != 0) {
        progress_->progress(static_cast<double>(progressOffset_ + dltotal),
                            static_cast<double>(progressOffset_ + dlnow));
    }
    return 0;
}

size_t curlWriteCallback(char* data, size_t size, size_t count, void* response) {
    if (response == nullptr) {
        return 0;
    }
    return static_cast<HttpResponse*>(response)->onData(data, size * count);
}

size_t curlHeaderCallback(char* data, size_t size, size_t count, void* response) {
    if (response == nullptr) {
        return 0;
    }
    return static_cast<HttpResponse*>(response)->onHeader(data, size * count);
}

int curlDebugCallback(CURL* handle, curl_infotype type, char* data, size_t size, void* debugCapture) {
    (void)handle;
    auto* capture = static_cast<CurlDebugCapture*>(debugCapture);
    if (capture == nullptr) {
        return 0;
    }
    if (type == CURLINFO_TEXT) {
        capture->text.append(data, size);
    } else if (type == CURLINFO_HEADER_OUT) {
        capture->sentHeaderBytes.append(data, size);
        capture->sentHeaderEnds.push_back(capture->sentHeaderBytes.size());
    }
    return 0;
}

int curlProgressCallback(void* transfer, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                         curl_off_t ulnow) {
    if (transfer == nullptr) {
        return 0;
    }
    return static_cast<CurlTransfer*>(transfer)->onProgress(dltotal, dlnow, ultotal, ulnow);
}

#undef PELLORA_SETOPT

}  // namespace pellora
