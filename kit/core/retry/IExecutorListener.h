#pragma once

namespace pellora {

class NimbException;
class Request;
class RsSniffer;

// Watches the attempts of a retry executor; attempts count from 0.
class IExecutorListener {
public:
    virtual ~IExecutorListener() = default;
    // The request already points at the iterator's current candidate.
    virtual void beforeAttempt(RsSniffer& iterator, Request& request, int attempt) = 0;
    // error is null after a success.
    virtual void afterAttempt(RsSniffer& iterator, Request& request, const NimbException* error,
                              int attempt) = 0;
};

}  // namespace pellora
