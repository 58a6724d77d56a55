#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pellora {

class RedirectRule;
class StdioFile;

// The answer of one exchange: libcurl's result, the HTTP status, the response header lines and the
// body, held in memory or appended to a file.
//
// A file response appends only the body of a 2xx answer to its file; the body of any other answer
// is kept in memory, so a service's error page never ends up inside a downloaded file and the
// answer check still sees it. What is kept in memory, and its inflated gzip form, stays within the
// memory limit; past it the body is dropped and the exchange ends.
class HttpResponse {
public:
    // Body in memory.
    HttpResponse();
    // Body appended to the file at path, opened now.
    explicit HttpResponse(const std::string& path);
    ~HttpResponse();
    HttpResponse(HttpResponse&&) noexcept;
    HttpResponse& operator=(HttpResponse&&) noexcept;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    // -1 until an exchange has finished.
    int getCurlCode() const { return curlCode_; }
    // 0 until an answer arrived.
    int getStatus() const { return status_; }
    // The body held in memory: for a file response, only the body of an answer that was not 2xx.
    const std::string& getBody() const { return body_; }
    // Every header line as libcurl delivered it, line end included, in arrival order.
    const std::vector<std::string>& getHeaders() const { return headers_; }
    bool writesToFile() const { return writesToFile_; }
    // libcurl code 0 and a 2xx status.
    bool isSuccess() const { return curlCode_ == 0 && status_ >= 200 && status_ <= 299; }
    bool isGzip() const { return gzipDecided_ && gzip_; }

    static constexpr std::size_t kDefaultMemoryLimit = 64u * 1024 * 1024;
    void setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
    std::size_t getMemoryLimit() const { return memoryLimit_; }
    // The body held in memory, or its inflated form, went past the limit.
    bool exceedsMemoryLimit() const { return exceedsMemoryLimit_; }

    // While set (not owned), each redirect answer's Location is put to the rule; one it refuses
    // ends the exchange at that answer.
    void setRedirectRule(RedirectRule* rule) { redirectRule_ = rule; }
    bool isRedirectRefused() const { return redirectRefused_; }

    // The libcurl side. Body bytes: the count taken; fewer than n ends the transfer with a write
    // error.
    size_t onData(const char* data, size_t n);
    // One header line; always taken whole, except a redirect's Location the rule refuses (0).
    size_t onHeader(const char* data, size_t n);
    // Stores the results; inflates a gzip body held in memory and closes the body file.
    void finish(int curlCode, int status);
    // Before a redirect is followed: the redirect's own body is no part of the result.
    void discardBody();

    // Whether a header line is "name: value...": -1 when it names another header, 0 when its value
    // begins with value, 1 otherwise. Names and values compare ignoring ASCII case; nothing beyond
    // length is read.
    static int matchHeader(const char* line, size_t length, const char* name, const char* value);

private:
    void startAnswer(const char* line, size_t n);
    bool refusesRedirect(const char* line, size_t n);

    int curlCode_ = -1;
    int status_ = 0;
    std::string body_;
    std::vector<std::string> headers_;
    bool gzipDecided_ = false;
    bool gzip_ = false;
    bool writesToFile_ = false;
    // Status of the answer whose body is arriving now (interim and redirect answers come first).
    int answerStatus_ = 0;
    std::unique_ptr<StdioFile> bodyFile_;
    std::size_t memoryLimit_ = kDefaultMemoryLimit;
    bool exceedsMemoryLimit_ = false;
    RedirectRule* redirectRule_ = nullptr;
    bool redirectRefused_ = false;
};

}  // namespace pellora
