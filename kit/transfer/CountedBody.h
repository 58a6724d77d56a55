#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pellora {

// A download's body counted against the length its answer announced (Content-Length): only a body
// of exactly that many bytes is the object. libcurl does not count for us where a chunked body
// comes with a Content-Length beside it (it ignores the length then), so the count is what the
// sink took.
class CountedBody {
public:
    enum class Length {
        // An answer without a length is refused: its body could go on for ever.
        kRequired,
        // The caller bounds the body itself (a block of a size the service named).
        kOptional,
    };

    explicit CountedBody(Length rule) : rule_(rule) {}

    // At the first body byte of a 2xx answer, with that answer's header lines. False when the
    // answer announces no length and one is required.
    bool begin(const std::vector<std::string>& answerHeaders);
    // Whether n more bytes stay within the announced length; they are counted when they do.
    bool take(size_t n);
    // Once the exchange ended well: whether the body held exactly the announced count (any count
    // where none was announced and none is required). An answer without body bytes never began:
    // its length is read from the response's header lines.
    bool complete(const std::vector<std::string>& responseHeaders) const;
    // The message of a download that complete refused: the store's failure and what was wrong.
    std::string failure(const std::string& storeFailure,
                        const std::vector<std::string>& responseHeaders) const;

    long long received() const { return received_; }

private:
    std::optional<long long> lengthOf(const std::vector<std::string>& responseHeaders) const;

    Length rule_;
    bool begun_ = false;
    std::optional<long long> announced_;
    long long received_ = 0;
};

}  // namespace pellora
