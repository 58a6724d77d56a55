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

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // Calls visit(const char* line) for each line in order; stops at the first that returns true.
    // True when one did.
    template <typename Visit>
    bool any(Visit visit) const {
        const char* line = buffer_.data();
        for (std::size_t i = 0; i < count_; ++i) {
            if (visit(line)) {
                return true;
            }
            line += std::char_traits<char>::length(line) + 1;
        }
        return false;
    }

    // libcurl's list of the lines, null when there are none. Valid until the next append or the
    // end of this object; libcurl only reads it.
    curl_slist* list();

private:
    std::string buffer_;  // the lines, each ended by a NUL
    std::size_t count_ = 0;
    std::vector<curl_slist> nodes_;
};

}  // namespace pellora
