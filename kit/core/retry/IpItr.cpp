/*
 * Steps through a list of address candidates and points a request at each, either by pinning the
 * connection address on the request or by giving the resolver an answer for the URL's host. Each
 * step that takes a candidate sets both routes anew.
 */
#include "core/retry/IpItr.h"

#include "core/retry/ResolverOverrides.h"
#include "core/transport/Request.h"
#include "core/util/UrlUtil.h"

namespace pellora {

namespace {

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool looksLikeIp(const std::string& text) {
    return text.size() > 6 && isDecimalDigit(text.front()) && isDecimalDigit(text.back());
}

IpItr::IpItr(int kind, const std::vector<std::string>& candidates, IResolverOverrides& resolver)
    : RsSniffer(kind), candidates_(candidates), resolver_(resolver) {}

IpItr::~IpItr() = default;

void IpItr::apply(Request& request) {
    if (!hasNext()) {
        return;
    }
    current_ = candidates_[position_++];
    const std::string host = getUrlHost(request.getUrl());
    const bool candidateIsAddress = looksLikeIp(current_);
    if (request.usesProxy() || !candidateIsAddress || looksLikeIp(host) || !resolver_.isActive()) {
        resolver_.remove(host);
        request.setConnectAddress(candidateIsAddress ? current_ : std::string());
        request.setSkipHostCheck(candidateIsAddress);
        request.setDnsCacheOff(false);
    } else {
        request.setConnectAddress(std::string());
        resolver_.add(host, current_);
        request.setSkipHostCheck(false);
        request.setDnsCacheOff(true);
    }
}

}  // namespace pellora
