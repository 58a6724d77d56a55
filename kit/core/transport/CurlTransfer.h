#pragma once

#include "core/transport/HeaderLines.h"
#include "core/transport/NetworkSettings.h"
#include "core/util/StdioFile.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellora {

class DeploymentSettings;
class HttpResponse;
class IProcessCallback;

// libcurl's own report of an exchange, emptied before every perform.
struct CurlDebugInfo {
    std::string text;                      // informational text
    std::vector<std::string> sentHeaders;  // request header lines as sent, without line ends
};

// What the debug callback collects: the informational text, and the sent header bytes with the end
// of each piece libcurl handed over. The buffers outlive exchanges, so collecting allocates
// nothing once they have grown; the header lines are cut out only when asked for.
struct CurlDebugCapture {
    std::string text;
    std::string sentHeaderBytes;
    std::vector<std::size_t> sentHeaderEnds;

    void clear();
    CurlDebugInfo toInfo() const;
};

// The addresses an exchange used, as libcurl reports them after the perform.
struct CurlAddressInfo {
    std::string primaryIp;
    int primaryPort = 0;
    std::string localIp;
    int localPort = 0;
};

// The libcurl side of one request: options, body and the records of the last exchange. Performs
// on an easy handle taken from the handle pool.
class CurlTransfer {
public:
    enum Method { kMethodNone = 0, kMethodGet = 1, kMethodPost = 2, kMethodPut = 3, kMethodDelete = 4 };

    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // Appends "name:value" (a null text counts as empty); false when it cannot be stored.
    bool appendHeader(const char* name, const char* value);
    bool hasHeaders() const { return !headers_.empty(); }
    const HeaderLines& getHeaders() const { return headers_; }

    void setMethod(int method) { method_ = method; }
    int getMethod() const { return method_; }
    // A copy of the bytes; for a file, its path.
    void setBody(const char* data, int64_t size, bool isFile);
    const std::string& getBodyData() const { return body_; }
    int64_t getBodySize() const { return bodySize_; }
    bool isBodyFile() const { return bodyIsFile_; }

    // Seconds; 0 leaves the option unset.
    void setTimeouts(int total, int connect);
    int getTotalTimeout() const { return totalTimeout_; }
    int getConnectTimeout() const { return connectTimeout_; }
    void setSkipHostCheck(bool skip) { skipHostCheck_ = skip; }
    bool getSkipHostCheck() const { return skipHostCheck_; }
    void setConnectAddress(const std::string& ip) { connectAddress_ = ip; }
    const std::string& getConnectAddress() const { return connectAddress_; }
    void setDnsCacheOff(bool off) { dnsCacheOff_ = off; }
    bool getDnsCacheOff() const { return dnsCacheOff_; }
    void setOwnProxy(const std::string& hostPort) { ownProxy_ = hostPort; }
    const std::string& getOwnProxy() const { return ownProxy_; }
    void setProgress(IProcessCallback* callback, bool upload, long long offset, long long total);
    // Bytes per second; -1 leaves the option unset.
    void setMaxRecvSpeed(long long bytesPerSecond) { maxRecvSpeed_ = bytesPerSecond; }
    void setMaxSendSpeed(long long bytesPerSecond) { maxSendSpeed_ = bytesPerSecond; }
    long long getMaxRecvSpeed() const { return maxRecvSpeed_; }
    long long getMaxSendSpeed() const { return maxSendSpeed_; }
    // The exchange fails once fewer than bytesPerSecond arrived for seconds; 0 sets no limit.
    void setLowSpeedLimit(long bytesPerSecond, long seconds);
    long getLowSpeedBytes() const { return lowSpeedBytes_; }
    long getLowSpeedSeconds() const { return lowSpeedSeconds_; }

    // At most this many redirects in a followed exchange.
    static constexpr long kMaxRedirects = 5;
    // The only protocols an exchange speaks, its first URL and every redirect alike.
    static constexpr const char* kAllowedProtocols = "http,https";
    // Whether url is one of them, in the scheme libcurl would read (or guess) from it; false with
    // that scheme in lower case otherwise. A URL libcurl cannot read is left to libcurl to refuse.
    static bool speaksSchemeOf(const std::string& url, std::string& scheme);
    // True when a header line names a credential of the service (HeaderNames.h).
    bool carriesCredentials() const;
    // Where the last answer redirects to, as libcurl resolved its Location; "" when nowhere.
    const std::string& getRedirectUrl() const { return redirectUrl_; }

    // libcurl's text for the last failure, "" when it wrote none.
    const char* getErrorBuffer() const { return errorText_.c_str(); }
    // Cut out of the capture on each call.
    CurlDebugInfo getDebugInfo() const { return debugCapture_.toInfo(); }
    const CurlAddressInfo& getAddressInfo() const { return addressInfo_; }

    // One exchange on a pooled handle of the URL's host; libcurl's code. A handle goes back to the
    // pool only after success; a failure discards every pooled handle of the host. Redirects are
    // followed only as RedirectRule allows; a refused one leaves its answer as the result.
    int performPooled(HttpResponse& response, bool followLocation);

    // Called by libcurl during the transfer.
    int onProgress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

private:
    // What one exchange reads once when it starts, and what libcurl reads while it runs; kept out
    // of the transfer, whose size decides how cheaply it is allocated.
    struct Exchange {
        ProxySettings proxy;
        std::shared_ptr<const DeploymentSettings> deployment;
        const std::string* caBundle = nullptr;  // in deployment
        std::string connectToEntry;
        curl_slist connectTo{};
    };

    // Sets the options in order and performs; the first option that fails ends it with its code.
    int setupAndPerform(HttpResponse& response, CURL* handle, Exchange& exchange);
    CURLcode applyProxy(CURL* handle, const ProxySettings& proxy);
    CURLcode applyMethod(CURL* handle);
    CURLcode applyBody(CURL* handle);
    CURLcode applyConnectAddress(CURL* handle, Exchange& exchange);
    // The protocols the URL may use, and which redirects libcurl may follow.
    CURLcode applyProtocolRules(CURL* handle);
    // Which of the options set only in some exchanges this one sets (see performPooled).
    unsigned long optionShape(const Exchange& exchange) const;

    std::string url_;
    HeaderLines headers_;
    int method_ = kMethodNone;
    std::string body_;
    int64_t bodySize_ = 0;
    bool bodyIsFile_ = false;
    StdioFile uploadFile_;
    // libcurl writes into a buffer of the performing thread; only what it wrote is kept here.
    std::string errorText_;
    int totalTimeout_ = 0;
    int connectTimeout_ = 0;
    bool skipHostCheck_ = false;
    bool dnsCacheOff_ = false;
    std::string connectAddress_;
    std::string ownProxy_;
    CurlDebugCapture debugCapture_;
    CurlAddressInfo addressInfo_;
    IProcessCallback* progress_ = nullptr;
    bool progressUpload_ = false;
    long long progressOffset_ = 0;
    long long progressTotal_ = 0;
    long long maxRecvSpeed_ = -1;
    long long maxSendSpeed_ = -1;
    long lowSpeedBytes_ = 0;
    long lowSpeedSeconds_ = 0;
    bool followLocation_ = false;
    std::string redirectUrl_;
};

// libcurl callbacks; the user pointers are the response, the debug capture and the transfer.
size_t curlWriteCallback(char* data, size_t size, size_t count, void* response);
size_t curlHeaderCallback(char* data, size_t size, size_t count, void* response);
int curlDebugCallback(CURL* handle, curl_infotype type, char* data, size_t size, void* debugCapture);
int curlProgressCallback(void* transfer, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                         curl_off_t ulnow);

}  // namespace pellora
