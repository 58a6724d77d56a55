#pragma once

#include "core/transport/CurlTransfer.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/RequestBody.h"
#include "core/transport/ResetHost.h"
#include "core/util/TimePoint.h"

#include <string>

namespace pellora {

class IBodySink;
class IProcessCallback;

// Who made a request and how its last exchange went; shown in the request dump.
struct RequestInfo {
    std::string tag;
    int retryCount = 0;
    TimePoint start;
    TimePoint end;
    bool downloadLimited = false;
    bool uploadLimited = false;
    // An object store's exchange: its URL's query values are credentials (signed URLs) and its
    // error answers echo what was signed, so the dump shows the query's names only, and neither the
    // dump nor a failure shows a credential the exchange sent, nor more of an XML error answer than
    // its code and message.
    bool secretQuery = false;
};

// One HTTP exchange over libcurl: URL, header lines, method and body, time-outs, an own proxy and
// a progress callback. It may be performed several times (once per attempt); each perform starts a
// new response.
class Request : public ResetHost {
public:
    enum Method {
        kMethodNone = CurlTransfer::kMethodNone,
        kMethodGet = CurlTransfer::kMethodGet,
        kMethodPost = CurlTransfer::kMethodPost,
        kMethodPut = CurlTransfer::kMethodPut,
        kMethodDelete = CurlTransfer::kMethodDelete,
    };
    static constexpr int kDefaultTotalTimeout = 10800;  // seconds
    static constexpr int kDefaultConnectTimeout = 10;   // seconds

    explicit Request(const std::string& tag);
    ~Request() override;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    Request& setUrl(const std::string& url);
    // Appends "name:value" (no blank after the colon; null counts as empty). Throws NimbException
    // when the name or value holds CR or LF, and "curl addHeader return NULL" when libcurl cannot
    // append it.
    Request& addHeader(const char* name, const char* value);
    Request& addHeader(const char* name, const std::string& value);
    Request& addHeader(const char* name, bool value);

    // A body held in memory beyond the deployment's memory limit (TransferLimits.h) throws
    // NimbException naming the limit before anything is copied; a file body is never limited.
    void setGet();
    // The body is copied; it is never a file. Binary bodies are upload-limited.
    void setPost(const RequestBody& body);
    // A file body is streamed from disk when performed.
    void setPut(const RequestBody& body);
    void setDelete();
    void setDelete(const RequestBody& body);

    // Progress reports and cancellation; the callback is not owned and must outlive the performs.
    void setProgressCallback(IProcessCallback* callback, bool upload, long long offset, long long total);
    // An own HTTP proxy (host:port), used only while the network settings hold no proxy.
    void setProxy(const std::string& hostPort);
    // Kept for the retry strategies and the dump only: the certificate's host name is always
    // checked. A request that must reach one chosen address uses setConnectAddress instead.
    void setSkipHostCheck(bool skip);
    // Connects to ip (empty: none) for the URL's host and port while the URL keeps the host name,
    // so SNI and the certificate check still use that name.
    void setConnectAddress(const std::string& ip);
    // libcurl's name cache is not used (needed while the resolver hook answers for the host).
    void setDnsCacheOff(bool off);
    void setRetryTimes(int times);
    // The dump shows this request as an object store's (RequestInfo::secretQuery).
    void setSecretQuery(bool secret) { info_.secretQuery = secret; }
    // Seconds for the whole exchange and for the connection; 0 means no limit.
    void setTimeouts(int total, int connect);

    // True when the network settings hold a proxy or the own proxy is set.
    bool usesProxy() const;
    // "" for 0; else libcurl's error text of the last exchange, else libcurl's description of code.
    std::string getErrorText(int curlCode) const;
    // scheme://host, "" when the URL has no scheme.
    std::string getOrigin() const;
    // "GET", "POST", "PUT", "DEL" or "UNKNOWN".
    std::string getMethodName() const;
    const RequestInfo& getInfo() const { return info_; }

    // Each perform speaks http or https only: a URL in any other scheme throws NimbException
    // ("Protocol \"scheme\" not allowed...") before anything is sent.
    //
    // Body in memory. An answer body (or its inflated form) past the memory limit fails the exchange
    // with NimbException naming the limit.
    HttpResponse perform();
    // Body in memory, download speed limit applied.
    HttpResponse performDownload();
    // The body of a 2xx answer is appended to the file at path; download speed limit applied.
    HttpResponse performToFile(const std::string& path);
    // The body of a 2xx answer goes to sink; download speed limit applied.
    HttpResponse performToSink(IBodySink& sink);

    CurlTransfer& getTransfer() { return transfer_; }
    const CurlTransfer& getTransfer() const { return transfer_; }

private:
    void setBody(const RequestBody& body, bool isFile);
    void execute(HttpResponse& response);
    void throwIfCurlError(int code, int status) const;

    RequestInfo info_;
    CurlTransfer transfer_;
};

}  // namespace pellora
