/*
 * Relays each accepted loopback connection to the upstream server on a worker thread of its own,
 * cutting, stalling or altering the byte stream as the fault it was given says. The accept thread
 * takes the oldest queued fault for a new connection and hands it over by value, so a fault must
 * be queued before the client connects. Workers share the byte totals, the cut-off and the stall
 * counters under one lock, and signal a condition variable that the waiting calls sleep on. A pipe
 * is polled beside the sockets so that destruction can wake every thread.
 */
#include "support/ByteFaultRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pellora::test {

namespace {

// Upper bound of one read. Limits that fall inside a chunk are still exact, because relay trims
// the chunk before sending it.
constexpr size_t kChunk = 64 * 1024;

sockaddr_in loopbackAddress(const std::string& ip, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    return address;
}

// Turns off Nagle's algorithm, so small pieces are forwarded at once instead of waiting for
// acknowledgements.
void setNoDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Closes with a TCP RST instead of an orderly end.
void resetAndClose(int fd) {
    // Lingering switched on with a time of zero makes close drop unsent data and send the reset.
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a vanished peer into an
// error return; otherwise SIGPIPE could end the whole test process.
bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

ByteFaultRelay::Fault ByteFaultRelay::Fault::resetAfterBytes(Direction direction, long long bytes) {
    Fault fault;
    fault.direction = direction;
    fault.resetAfter = bytes;
    return fault;
}

ByteFaultRelay::Fault ByteFaultRelay::Fault::stallAfterBytes(Direction direction, long long bytes) {
    Fault fault;
    fault.direction = direction;
    fault.stallAfter = bytes;
    return fault;
}

// The direction keeps its default, since the flip is applied to the server's bytes only.
ByteFaultRelay::Fault ByteFaultRelay::Fault::flippedBodyByte(long long offset) {
    Fault fault;
    fault.flipBodyByte = offset;
    return fault;
}

ByteFaultRelay::ByteFaultRelay(const std::string& upstreamIp, int upstreamPort)
    : upstreamIp_(upstreamIp), upstreamPort_(upstreamPort) {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        throw std::runtime_error("relay: no pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port; getsockname below reads it back for port().
    sockaddr_in address = loopbackAddress("127.0.0.1", 0);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 64) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("relay: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket and the pipe at once.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

ByteFaultRelay::~ByteFaultRelay() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    // Nobody reads this byte, so the pipe stays readable and a single write wakes the accept loop
    // and all workers.
    const char byte = 0;
    (void)!write(wakeWrite_, &byte, 1);
    // The accept thread is the only one that appends to workers_, so it must have ended before the
    // vector is walked.
    acceptThread_.join();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    close(listenFd_);
    close(wakeRead_);
    close(wakeWrite_);
}

void ByteFaultRelay::queueFault(const Fault& fault) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_.push_back(fault);
}

void ByteFaultRelay::cutOffAfter(Direction direction, long long bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    cutOffDirection_ = static_cast<int>(direction);
    // The limit counts from now: with 1000 bytes already relayed and 500 allowed, it lies at 1500.
    cutOffAt_ = relayed_[cutOffDirection_] + bytes;
}

void ByteFaultRelay::restore() {
    std::lock_guard<std::mutex> guard(lock_);
    cutOffAt_ = -1;
}

long long ByteFaultRelay::allowedBeforeCutOff(int direction, long long count) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (cutOffAt_ < 0 || direction != cutOffDirection_) {
        return count;
    }
    // With the limit at 1500 and 1400 relayed, a chunk of 300 may pass 100 bytes. The lower bound
    // keeps the result from going negative once the limit is passed.
    return std::max(0LL, std::min(count, cutOffAt_ - relayed_[direction]));
}

std::size_t ByteFaultRelay::connectionCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

long long ByteFaultRelay::bytesRelayed(Direction direction) const {
    std::lock_guard<std::mutex> guard(lock_);
    return relayed_[static_cast<int>(direction)];
}

bool ByteFaultRelay::waitForStallEndedByClient(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    // The counters are never reset, so a stall that ended before this call satisfies the wait
    // immediately.
    changed_.wait_for(guard, timeout, [this] { return stallsEndedByClient_ > 0 || stallsRunOut_ > 0; });
    return stallsEndedByClient_ > 0;
}

bool ByteFaultRelay::anyStallRanOut() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stallsRunOut_ > 0;
}

bool ByteFaultRelay::waitForIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [this] { return active_ == 0; });
}

void ByteFaultRelay::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        Fault fault;
        fault.direction = Direction::ToClient;
        {
            std::lock_guard<std::mutex> guard(lock_);
            ++connections_;
            // Counted before the worker starts, so waitForIdle cannot see zero between the accept
            // and the worker's first step.
            ++active_;
            if (!faults_.empty()) {
                fault = faults_.front();
                faults_.pop_front();
            }
        }
        workers_.emplace_back([this, client, fault] { relay(client, fault); });
    }
}

// Each way out of relay calls this exactly once, after closing its sockets; otherwise waitForIdle
// would run into its timeout.
void ByteFaultRelay::finishConnection() {
    std::lock_guard<std::mutex> guard(lock_);
    --active_;
    changed_.notify_all();
}

void ByteFaultRelay::relay(int client, Fault fault) {
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(upstreamIp_, upstreamPort_);
    if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        resetAndClose(client);
        if (server >= 0) {
            close(server);
        }
        finishConnection();
        return;
    }
    setNoDelay(client);
    setNoDelay(server);
    // Asks whether one more byte could pass either way. Zero means the cut-off has been reached,
    // so the new connection is reset before any data flows.
    if (allowedBeforeCutOff(0, 1) == 0 || allowedBeforeCutOff(1, 1) == 0) {
        resetAndClose(client);
        resetAndClose(server);
        finishConnection();
        return;
    }
    const int faulty = static_cast<int>(fault.direction);
    // Counts this connection alone, for the fault's limits; relayed_ adds up all connections, for
    // the cut-off.
    long long sent[2] = {0, 0};
    // Where the answer's body starts, found by the head's empty line (plain HTTP).
    std::string head;
    long long bodyStart = -1;
    bool stalled = false;
    std::chrono::steady_clock::time_point stallEnd;
    std::vector<char> buffer(kChunk);
    bool open = true;
    while (open) {
        // A stalled relay reads from neither side, so a client that still sends fills its send
        // buffer; only the client's end of the connection is still noticed.
        pollfd fds[3] = {{client, static_cast<short>(stalled ? POLLRDHUP : POLLIN), 0},
                         {server, static_cast<short>(stalled ? 0 : POLLIN), 0},
                         {wakeRead_, POLLIN, 0}};
        // Without a stall poll waits indefinitely. During one it waits for the time left, held at
        // zero or more because a negative timeout would mean no limit.
        int wait = -1;
        if (stalled) {
            wait =
                static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            stallEnd - std::chrono::steady_clock::now())
                                                            .count()));
        }
        const int ready = poll(fds, 3, wait);
        if (ready < 0 || (fds[2].revents & POLLIN) != 0) {
            break;
        }
        if (ready == 0 && stalled) {
            std::lock_guard<std::mutex> guard(lock_);
            ++stallsRunOut_;
            changed_.notify_all();
            break;
        }
        if (stalled) {
            if ((fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                std::lock_guard<std::mutex> guard(lock_);
                ++stallsEndedByClient_;
                changed_.notify_all();
                break;
            }
            // Poll reports these two even though no events were requested. Neither stall counter
            // changes here.
            if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) {
                break;  // the server gave up first
            }
            continue;
        }
        for (int side = 0; side < 2 && open; ++side) {
            const int from = side == 0 ? client : server;
            const int to = side == 0 ? server : client;
            // Direction ToServer is index 0, ToClient index 1.
            const int direction = side == 0 ? 0 : 1;
            // Hang-ups and errors also lead to recv, which delivers what is still buffered before
            // it reports the end.
            if ((fds[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = recv(from, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                open = false;
                break;
            }
            size_t count = static_cast<size_t>(n);
            if (direction == 1 && fault.flipBodyByte >= 0) {
                if (bodyStart < 0) {
                    // The empty line may be split between two reads, so the head is collected
                    // until it is found.
                    head.append(buffer.data(), count);
                    const size_t end = head.find("\r\n\r\n");
                    if (end != std::string::npos) {
                        bodyStart = static_cast<long long>(end + 4);
                    }
                }
                // Position of the byte within this chunk. With the empty line at 96 the body
                // starts at 100; for offset 10 and 64 bytes already sent, that is index 46. Once
                // the byte has passed, the result is negative.
                const long long at = bodyStart >= 0 ? bodyStart + fault.flipBodyByte - sent[1] : -1;
                if (at >= 0 && at < static_cast<long long>(count)) {
                    // XOR with a nonzero value always changes the byte and leaves the length as
                    // announced.
                    buffer[static_cast<size_t>(at)] ^= 0x5A;
                }
            }
            bool resetNow = false;
            bool stallNow = false;
            const long long allowed = allowedBeforeCutOff(direction, static_cast<long long>(count));
            if (allowed < static_cast<long long>(count)) {
                count = static_cast<size_t>(allowed);
                resetNow = true;
            }
            // With a limit of 1000, 900 sent and 300 read, 100 bytes still go out before the
            // reset. Taking the minimum respects a cut-off that already trimmed the chunk further.
            if (direction == faulty && fault.resetAfter >= 0 && sent[direction] + n >= fault.resetAfter) {
                count = std::min(count, static_cast<size_t>(fault.resetAfter - sent[direction]));
                resetNow = true;
            }
            if (direction == faulty && fault.stallAfter >= 0 && sent[direction] + n >= fault.stallAfter) {
                count = std::min(count, static_cast<size_t>(fault.stallAfter - sent[direction]));
                stallNow = true;
            }
            // Count is zero when the limit was already reached, and then nothing is sent.
            if (count > 0 && !sendAll(to, buffer.data(), count)) {
                open = false;
                break;
            }
            sent[direction] += static_cast<long long>(count);
            {
                std::lock_guard<std::mutex> guard(lock_);
                relayed_[direction] += static_cast<long long>(count);
            }
            // Tested before the stall, so a reset wins when both fall in the same chunk.
            if (resetNow) {
                resetAndClose(client);
                resetAndClose(server);
                finishConnection();
                return;
            }
            if (stallNow) {
                stalled = true;
                // A fixed deadline, so wake-ups of poll during the stall don't extend it. The part
                // of the chunk beyond the limit is dropped.
                stallEnd = std::chrono::steady_clock::now() + fault.maxStall;
                break;
            }
        }
    }
    // A stalled connection ends in a reset however the stall finished; others get an ordinary
    // close.
    if (stalled) {
        resetAndClose(client);
        resetAndClose(server);
    } else {
        close(client);
        close(server);
    }
    finishConnection();
}

}  // namespace pellora::test
