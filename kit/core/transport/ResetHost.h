#pragma once

#include <string>

namespace pellora {

// The URL of a request, whose host the retry strategies may rewrite between attempts.
class ResetHost {
public:
    ResetHost() = default;
    explicit ResetHost(const std::string& url) : url_(url) {}
    virtual ~ResetHost();

    const std::string& getUrl() const { return url_; }
    // Replaces the URL's host (the first dotted run, see getUrlHost) by newHost; a URL without one
    // stays as it is.
    void replaceHost(const std::string& newHost);

protected:
    std::string url_;
};

}  // namespace pellora
