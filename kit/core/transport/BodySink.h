#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pellora {

// Takes the body of a 2xx answer in place of memory or a plain file: a download that must see
// what the answer says about itself (its status, its range) before the first byte lands, or that
// works on the bytes as they arrive.
class IBodySink {
public:
    virtual ~IBodySink() = default;
    // Before the first body byte of a 2xx answer: its status and its header lines, status line
    // first. False refuses the body: the exchange ends with libcurl's write error.
    virtual bool begin(int status, const std::vector<std::string>& headers) = 0;
    // The count taken; fewer than n ends the exchange with libcurl's write error.
    virtual size_t write(const char* data, size_t n) = 0;
};

}  // namespace pellora
