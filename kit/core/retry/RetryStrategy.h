#pragma once

#include <memory>

namespace pellora {

class NimbException;
class RsSniffer;

// Which candidates a request is tried against, and what happens with the outcome of each attempt.
class RetryStrategy {
public:
    explicit RetryStrategy(int kind) : kind_(kind) {}
    virtual ~RetryStrategy();
    RetryStrategy(const RetryStrategy&) = delete;
    RetryStrategy& operator=(const RetryStrategy&) = delete;

    // A fresh walk over the candidates; it may refer to this strategy, which must outlive it.
    virtual std::unique_ptr<RsSniffer> createIterator() = 0;
    // The attempt on the iterator's current candidate succeeded or failed.
    virtual void onSuccess(RsSniffer& iterator);
    virtual void onFailure(RsSniffer& iterator, const NimbException& error);

    int getKind() const { return kind_; }

private:
    int kind_;
};

}  // namespace pellora
