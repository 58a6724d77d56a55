/*
 * Carries an error's code and texts, lets a mask rewrite the texts in place, and tells whether a
 * retry makes sense, which takes a live network in each case here.
 */
#include "core/transport/NimbException.h"

#include "core/platform/NetworkAlive.h"

namespace pellora {

NimbException::NimbException(const std::string& message, int code) : code_(code), message_(message) {}

void NimbException::maskTexts(const TextMask& mask) {
    message_ = mask(message_);
}

NimbResultException::NimbResultException(const std::string& result, const std::string& message, int code)
    : NimbException(message, code), result_(result) {}

void NimbResultException::maskTexts(const TextMask& mask) {
    // The base masks only message_, so result_ needs its own pass.
    NimbException::maskTexts(mask);
    result_ = mask(result_);
}

bool NimbXmlException::isRetryable() const {
    // A result that holds any text rules out a retry, even with the network up.
    return isNetworkAlive() && *getResult() == '\0';
}

bool NimbHtmlException::isRetryable() const {
    return isNetworkAlive() && *getResult() == '\0';
}

NimbHttpException::NimbHttpException(int kind, int curlCode, int code, const std::string& message)
    : NimbException(message, code), kind_(kind), curlCode_(curlCode) {}

bool NimbHttpException::isRetryable() const {
    return isNetworkAlive();
}

}  // namespace pellora
