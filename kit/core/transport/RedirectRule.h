#pragma once

#include <string>

namespace pellora {

// Which redirects one exchange may follow: never from https to another scheme, only to http or
// https, and to another origin (scheme, host or port) only when the request carries no credential
// of the service, so that neither the session nor a signature travels to a host it was not meant
// for.
class RedirectRule {
public:
    RedirectRule(const std::string& requestUrl, bool carriesCredentials);

    // Whether the redirect to location, absolute or relative to the URL of the answer that carries
    // it, may be followed. A followed location becomes the base of the next one.
    bool follow(const std::string& location);

private:
    std::string requestUrl_;
    std::string base_;
    bool carriesCredentials_;
};

}  // namespace pellora
