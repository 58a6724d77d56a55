/*
 * Stores request header lines end to end in one buffer and, on demand, links them into the list
 * libcurl reads.
 */
#include "core/transport/HeaderLines.h"

namespace pellora {

void HeaderLines::append(const char* name, const char* value) {
    if (buffer_.empty()) {
        // Room for a signed request's lines at once.
        buffer_.reserve(1024);
    }
    buffer_ += name != nullptr ? name : "";
    buffer_ += ':';
    buffer_ += value != nullptr ? value : "";
    buffer_ += '\0';
    ++count_;
}

curl_slist* HeaderLines::list() {
    if (count_ == 0) {
        return nullptr;
    }
    // The nodes are linked anew on each call because append may move buffer_, which would leave
    // older data pointers dangling.
    nodes_.resize(count_);
    char* line = buffer_.data();
    for (std::size_t i = 0; i < count_; ++i) {
        nodes_[i].data = line;
        nodes_[i].next = i + 1 < count_ ? &nodes_[i + 1] : nullptr;
        line += std::char_traits<char>::length(line) + 1;
    }
    return nodes_.data();
}

}  // namespace pellora
