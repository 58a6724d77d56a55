#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellora::test {

// A TCP relay on 127.0.0.1 in front of a loopback server, for faults in the bytes themselves: the
// connection reset after some bytes, one byte of an answer's body changed, a stall. TLS passes
// through untouched (a changed byte needs plain HTTP to reach the client as data). Each fault
// queued applies to the next connection accepted; the others are relayed faithfully.
class ByteFaultRelay {
public:
    enum class Direction { ToServer, ToClient };

    struct Fault {
        Direction direction = Direction::ToClient;
        // Both sides are reset (TCP RST) once this many bytes went that way.
        long long resetAfter = -1;
        // Nothing more is relayed, either way, once this many bytes went that way, and nothing more
        // is read from either side (a client's upload stalls once its send buffer is full): until
        // the client gives up, the relay stops, or maxStall passes (then both sides are reset).
        long long stallAfter = -1;
        std::chrono::milliseconds maxStall{30000};
        // The byte at this offset of the answer's body (after the head's empty line) is changed.
        long long flipBodyByte = -1;

        static Fault resetAfterBytes(Direction direction, long long bytes);
        static Fault stallAfterBytes(Direction direction, long long bytes);
        static Fault flippedBodyByte(long long offset);
    };

    ByteFaultRelay(const std::string& upstreamIp, int upstreamPort);
    ~ByteFaultRelay();
    ByteFaultRelay(const ByteFaultRelay&) = delete;
    ByteFaultRelay& operator=(const ByteFaultRelay&) = delete;

    int port() const { return port_; }
    void queueFault(const Fault& fault);
    // From now on, once bytes more went that way over all connections together, every connection
    // is reset and every new one too, until restore: a store that stays unreachable however often
    // the client tries again.
    void cutOffAfter(Direction direction, long long bytes);
    void restore();
    std::size_t connectionCount() const;
    // Bytes relayed that way over all connections.
    long long bytesRelayed(Direction direction) const;
    // Waits until the client closed a stalled connection while it was stalled; false when the
    // stall ran out first or nothing stalled within the wait. Seen only where the client had nothing
    // more to send: a client that closes in the middle of an upload queues its end behind the bytes
    // the stalled relay no longer reads.
    bool waitForStallEndedByClient(std::chrono::milliseconds timeout) const;
    // Whether a stall lasted its maxStall (and reset its connection) so far.
    bool anyStallRanOut() const;
    // Waits until every connection accepted so far has ended.
    bool waitForIdle(std::chrono::milliseconds timeout) const;

private:
    struct Connection;
    void acceptLoop();
    void relay(int client, Fault fault);
    void finishConnection();
    // How many of count bytes may still go that way before the cut-off; count when not armed.
    long long allowedBeforeCutOff(int direction, long long count) const;

    std::string upstreamIp_;
    int upstreamPort_;
    int listenFd_ = -1;
    int port_ = 0;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    bool stopping_ = false;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::deque<Fault> faults_;
    std::size_t connections_ = 0;
    std::size_t active_ = 0;
    long long relayed_[2] = {0, 0};
    std::size_t stallsEndedByClient_ = 0;
    std::size_t stallsRunOut_ = 0;
    // Armed cut-off: relayed_[direction] at which connections are reset; -1 when not armed.
    long long cutOffAt_ = -1;
    int cutOffDirection_ = 0;
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
};

}  // namespace pellora::test
