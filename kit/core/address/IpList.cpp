/*
 * Keeps addresses in a linked list whose order is the order of trial: construction shuffles it,
 * take reads from the front and moveAddress relinks one entry at either end. Age counts from
 * construction in whole seconds of the system clock, and reordering does not renew it.
 */
#include "core/address/IpList.h"

#include <algorithm>
#include <ctime>
#include <random>

namespace pellora {

namespace {

std::vector<std::string> shuffled(std::vector<std::string> addresses) {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::shuffle(addresses.begin(), addresses.end(), generator);
    return addresses;
}

}  // namespace

IpList::IpList(const std::vector<std::string>& addresses, int ttlSeconds)
    : ttl_(ttlSeconds), created_(now()) {
    const std::vector<std::string> order = shuffled(addresses);
    entries_.assign(order.begin(), order.end());
}

IpList::IpList(const std::string& first, const std::vector<std::string>& addresses, int ttlSeconds)
    : IpList(addresses, ttlSeconds) {
    // Added after the delegated constructor has shuffled the rest, so it stays at the head. It is
    // not compared with addresses, so an equal entry there appears twice.
    entries_.push_front(first);
}

int64_t IpList::now() {
    return static_cast<int64_t>(std::time(nullptr));
}

bool IpList::isExpired() const {
    return isExpired(now());
}

bool IpList::isExpired(int64_t at) const {
    // With created_ 1000 and ttl_ 300 the list expires at 1300, not 1301; a ttl_ of 0 expires at
    // once.
    return entries_.empty() || at - created_ >= ttl_;
}

void IpList::take(int count, std::vector<std::string>& out) const {
    out.clear();
    for (auto entry = entries_.begin(); entry != entries_.end() && static_cast<int>(out.size()) < count;
         ++entry) {
        out.push_back(*entry);
    }
}

void IpList::moveAddress(const std::string& address, bool toFront) {
    auto found = std::find(entries_.begin(), entries_.end(), address);
    if (found == entries_.end()) {
        return;
    }
    // splice relinks the node without copying the string. Of several equal entries only the first
    // moves.
    entries_.splice(toFront ? entries_.begin() : entries_.end(), entries_, found);
}

}  // namespace pellora
