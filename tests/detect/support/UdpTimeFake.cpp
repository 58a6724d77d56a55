/*
 * Answers SNTP requests on a loopback UDP socket from a thread of its own, with well-formed or
 * deliberately wrong datagrams. The constructor binds the socket and starts the thread, which
 * records each request and then either answers it or, while holding, queues it with its sender's
 * address. Releasing sends the queued answers from the caller's thread. One mutex guards the
 * requests, the queue, the holding flag and the sent count.
 */
#include "UdpTimeFake.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace pellora::detect::test {

namespace {

// Seconds from the NTP epoch (1900) to the Unix epoch (1970): 25567 days of 86400 seconds.
constexpr quint32 kNtpToUnix = 2208988800u;

}  // namespace

UdpTimeFake::UdpTimeFake(std::vector<Answer> answers, const QDateTime& serverTimeUtc)
    : answers_(std::move(answers)), serverTime_(serverTimeUtc) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    wake_ = eventfd(0, EFD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one; getsockname below reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd_ < 0 || wake_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("time server fake: no socket");
    }
    port_ = ntohs(address.sin_port);
    // Started last, since the thread uses both descriptors as soon as it runs.
    thread_ = std::thread([this] { serve(); });
}

UdpTimeFake::~UdpTimeFake() {
    const uint64_t one = 1;
    // Makes the eventfd readable, which ends the thread's poll without a timeout.
    if (write(wake_, &one, sizeof(one)) < 0) {
        // The thread also ends with the process.
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    // Closed only after the join, so the thread never polls a closed descriptor.
    close(fd_);
    close(wake_);
}

std::vector<QByteArray> UdpTimeFake::requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool UdpTimeFake::waitForRequests(size_t count) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before waiting, so requests that came earlier count too.
    return requested_.wait_for(lock, std::chrono::minutes(1), [&] { return requests_.size() >= count; });
}

void UdpTimeFake::serve() {
    pollfd watched[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        // The kit's resolver hook briefly holds every thread of the process with a signal.
        const int ready = poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The wake-up is looked at before the socket: requests still unread at destruction are
        // dropped.
        if (ready <= 0 || (watched[1].revents & POLLIN) != 0) {
            return;
        }
        char buffer[512];
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        const ssize_t size =
            recvfrom(fd_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&peer), &length);
        if (size < 0) {
            continue;
        }
        const QByteArray request(buffer, int(size));
        std::unique_lock<std::mutex> lock(mutex_);
        requests_.push_back(request);
        requested_.notify_all();
        if (holding_) {
            held_.emplace_back(request, peer);
            continue;
        }
        // answer() locks the same non-recursive mutex to count, so holding it here would deadlock.
        lock.unlock();
        answer(request, peer);
    }
}

void UdpTimeFake::answer(const QByteArray& request, const sockaddr_in& peer) {
    for (const Answer kind : answers_) {
        const QByteArray datagram = answer(kind, request, serverTime_);
        if (sendto(fd_, datagram.constData(), size_t(datagram.size()), 0,
                   reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == datagram.size()) {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++sent_;
        }
    }
}

void UdpTimeFake::hold() {
    const std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
}

void UdpTimeFake::release() {
    std::vector<std::pair<QByteArray, sockaddr_in>> held;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        holding_ = false;
        // Taken out under the lock and answered after it, because answer() locks the mutex itself.
        held.swap(held_);
    }
    for (const auto& [request, peer] : held) {
        answer(request, peer);
    }
}

int UdpTimeFake::sent() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
}

QByteArray UdpTimeFake::answer(Answer kind, const QByteArray& request, const QDateTime& serverTimeUtc) {
    QByteArray datagram(48, '\0');
    int leap = 0;
    int mode = 4;
    int stratum = 2;
    switch (kind) {
        case Answer::ClientMode:
            mode = 3;
            break;
        case Answer::Stratum0:
            stratum = 0;
            break;
        case Answer::Stratum16:
            stratum = 16;
            break;
        case Answer::LeapAlarm:
            leap = 3;
            break;
        default:
            break;
    }
    // Leap indicator, version 3 and mode share this byte: 0, 3, 4 give 0x1C, and leap 3 gives
    // 0xDC.
    datagram[0] = char(leap << 6 | 3 << 3 | mode);
    datagram[1] = char(stratum);
    // Originate: the request's transmit time stamp.
    datagram.replace(24, 8, request.mid(40, 8).leftJustified(8, '\0', true));
    if (kind == Answer::WrongOriginate) {
        // XOR with a nonzero value always changes the byte, so the echo cannot match the request.
        datagram[31] = char(datagram[31] ^ 0x5A);
    }
    const auto seconds = quint32(qint64(kNtpToUnix) + serverTimeUtc.toSecsSinceEpoch());
    // Receive and transmit time stamps.
    qToBigEndian(seconds, datagram.data() + 32);
    // Only the whole seconds are written; the fraction words at 36 and 44 stay zero.
    qToBigEndian(seconds, datagram.data() + 40);
    if (kind == Answer::Short) {
        datagram.chop(1);
    }
    return datagram;
}

}  // namespace pellora::detect::test
