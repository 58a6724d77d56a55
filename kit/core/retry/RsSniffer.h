#pragma once

#include <string>

namespace pellora {

class Request;

// Walks the candidates of one retry strategy: each apply points the request at the next one.
class RsSniffer {
public:
    explicit RsSniffer(int kind) : kind_(kind) {}
    virtual ~RsSniffer();
    RsSniffer(const RsSniffer&) = delete;
    RsSniffer& operator=(const RsSniffer&) = delete;

    // Takes the next candidate and prepares the request for it.
    virtual void apply(Request& request) = 0;
    virtual bool hasNext() const = 0;
    // The kind of the strategy that made this iterator.
    virtual int getKind() const { return kind_; }
    // The candidate of the last apply; "" before the first.
    virtual std::string current() const { return std::string(); }

private:
    int kind_;
};

}  // namespace pellora
