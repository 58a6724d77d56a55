/*
 * Notes successes and failures in public fields that a test reads; a success is counted before the
 * optional throw, so it shows even when the callback throws.
 */
#include "support/RecordingCallback.h"

namespace pellora::test {

bool RecordingVoidCallback::isCanceled() {
    return canceled;
}

void RecordingVoidCallback::onSuccessed() {
    ++successes;
    if (throwOnSuccess) {
        throw std::runtime_error("host failed");
    }
}

void RecordingVoidCallback::onFailed(int code, const std::string& result, const std::string& message) {
    failures.emplace_back(code, result, message);
}

}  // namespace pellora::test
