/*
 * Checks a download's size as it arrives. begin fixes the announced length, take counts each piece
 * before it is accepted, and complete compares the two at the end; failure words the mismatch.
 */
#include "transfer/CountedBody.h"

#include "core/util/TextUtil.h"
#include "transfer/StoreAnswers.h"

namespace pellora {

bool CountedBody::begin(const std::vector<std::string>& answerHeaders) {
    begun_ = true;
    announced_ = announcedLength(answerHeaders);
    return announced_.has_value() || rule_ == Length::kOptional;
}

bool CountedBody::take(size_t n) {
    const auto count = static_cast<long long>(n);
    // Compares with what is left, so the sum cannot overflow. With 10 announced and 8 received, 3
    // more are refused and not counted, while 2 are taken.
    if (announced_ && count > *announced_ - received_) {
        return false;
    }
    received_ += count;
    return true;
}

std::optional<long long> CountedBody::lengthOf(const std::vector<std::string>& responseHeaders) const {
    // Once begun, the length that begin saw stays in force, even if it saw none.
    return begun_ ? announced_ : announcedLength(responseHeaders);
}

bool CountedBody::complete(const std::vector<std::string>& responseHeaders) const {
    const std::optional<long long> length = lengthOf(responseHeaders);
    return length ? *length == received_ : rule_ == Length::kOptional;
}

std::string CountedBody::failure(const std::string& storeFailure,
                                 const std::vector<std::string>& responseHeaders) const {
    const std::optional<long long> length = lengthOf(responseHeaders);
    if (!length) {
        return storeFailure + " The answer announced no length.";
    }
    return storeFailure + " The answer announced " + toString(*length) + " bytes and carried " +
           toString(received_) + ".";
}

}  // namespace pellora
