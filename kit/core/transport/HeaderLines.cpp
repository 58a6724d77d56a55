#include "core/transport/HeaderLines.h"

namespace pellora {

void HeaderLines::append(const char* name, const char* value) {
    if (buffer_.empty()) {
        // Room for a signed request's lines at once.
        buffer_.reserve(512);
        starts_.reserve(12);
    }
    starts_.push_back(buffer_.size());
    buffer_ += name != nullptr ? name : "";
    buffer_ += ':';
    buffer_ += value != nullptr ? value : "";
    buffer_ += '\0';
}

curl_slist* HeaderLines::list() {
    if (starts_.empty()) {
        return nullptr;
    }
    nodes_.resize(starts_.size());
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        nodes_[i].data = &buffer_[starts_[i]];
        nodes_[i].next = i + 1 < starts_.size() ? &nodes_[i + 1] : nullptr;
    }
    return nodes_.data();
}

}  // namespace pellora
