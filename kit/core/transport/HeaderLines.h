#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pellora {

// Request header lines held in one buffer. The list handed to libcurl points into that buffer, so
// a line costs no allocation of its own (curl_slist_append makes two per line).
class HeaderLines {
public:
    HeaderLines() = default;
    HeaderLines(const HeaderLines&) = delete;
    HeaderLines& operator=(const HeaderLines&) = delete;

    // Appends "name:value"; a null text counts as empty.
    void append(const char* name, const char* value);

    bool empty() const { return starts_.empty(); }
    std::size_t size() const { return starts_.size(); }
    // The line at index, without its terminating NUL.
    const char* line(std::size_t index) const { return buffer_.data() + starts_[index]; }

    // libcurl's list of the lines, null when there are none. Valid until the next append or the
    // end of this object; libcurl only reads it.
    curl_slist* list();

private:
    std::string buffer_;  // the lines, each ended by a NUL
    std::vector<std::size_t> starts_;
    std::vector<curl_slist> nodes_;
};

}  // namespace pellora
