/*
 * Blocking socket work is done by polling non-blocking descriptors together with the read end of a
 * pipe, so one byte written to that pipe ends any wait. ChunkedBodyServer runs serve() on its own
 * thread, which takes one client at a time through answer() and records how each answer ended
 * under lock_; waitForAnswer() hands those records out in order. ContactWitness needs no thread,
 * because it just asks the kernel what is queued. endsWithin() pairs a worker with a HugeFile and
 * cuts the file short to get an overdue reader to finish.
 */
#include "support/HostilePeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <utility>

namespace pellora::test {

namespace {

// Port 0 lets the kernel choose a port, which portOf() then reads back. A failed bind or listen
// returns -1 instead of throwing, so ContactWitness can try again with another port.
int boundSocket(int type, int port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        throw std::runtime_error("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 16) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

// Waits until fd is ready for events or wake is readable; false for wake (or an error).
bool waitFor(int fd, short events, int wake) {
    pollfd entries[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (::poll(entries, 2, -1) < 0) {
            return false;
        }
        // The wake pipe is checked first, so a stop wins over a busy client. Its byte is never
        // read, so later waits end at once too, and the whole call chain unwinds.
        if (entries[1].revents != 0) {
            return false;
        }
        // An error or hang-up also sets revents and counts as ready; the recv or send that follows
        // then reports it.
        if (entries[0].revents != 0) {
            return true;
        }
    }
}

}  // namespace

ContactWitness::ContactWitness() {
    // The UDP socket takes the TCP listener's port number; another process may hold it for UDP.
    for (int attempt = 0; attempt < 50 && udp_ < 0; ++attempt) {
        // The listener of the failed attempt is closed here, not at the loop's end, so that a
        // successful attempt leaves both sockets open.
        if (tcp_ >= 0) {
            ::close(tcp_);
        }
        tcp_ = boundSocket(SOCK_STREAM, 0);
        port_ = portOf(tcp_);
        udp_ = boundSocket(SOCK_DGRAM, port_);
    }
    if (udp_ < 0) {
        throw std::runtime_error("no free port for TCP and UDP alike");
    }
}

ContactWitness::~ContactWitness() {
    ::close(tcp_);
    ::close(udp_);
}

bool ContactWitness::contacted() const {
    return readable(tcp_) || readable(udp_);
}

ChunkedBodyServer::ChunkedBodyServer() : ChunkedBodyServer(Options()) {}

ChunkedBodyServer::ChunkedBodyServer(const Options& options) : options_(options) {
    listen_ = boundSocket(SOCK_STREAM, 0);
    int wake[2];
    if (listen_ < 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot start the endless body server");
    }
    port_ = portOf(listen_);
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // Started last, since serve() uses the descriptors set above.
    thread_ = std::thread([this] { serve(); });
}

ChunkedBodyServer::~ChunkedBodyServer() {
    const char stop = 's';
    (void)!::write(wakeWrite_, &stop, 1);
    // The thread must have ended before the descriptors are closed, as it may still be polling
    // them.
    thread_.join();
    ::close(listen_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::string ChunkedBodyServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool ChunkedBodyServer::waitForAnswer(std::chrono::milliseconds timeout, long long& bodyBytes,
                                      bool& clientLeft) {
    std::unique_lock<std::mutex> guard(lock_);
    // An answer that ended before this call counts at once. taken_ moves on by one per success, so
    // two finished answers need two calls; on a time-out the output arguments stay untouched.
    if (!ended_.wait_for(guard, timeout, [this] { return answers_.size() > taken_; })) {
        return false;
    }
    bodyBytes = answers_[taken_].first;
    clientLeft = answers_[taken_].second;
    ++taken_;
    return true;
}

void ChunkedBodyServer::serve() {
    while (waitFor(listen_, POLLIN, wakeRead_)) {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

void ChunkedBodyServer::answer(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (!waitFor(client, POLLIN, wakeRead_)) {
            return;
        }
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EAGAIN) {
            continue;
        }
        // A client that closes before the blank line gets no answer, and nothing is recorded for
        // it.
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<size_t>(n));
    }
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    if (options_.announcedLength >= 0) {
        head += "Content-Length: " + std::to_string(options_.announcedLength) + "\r\n";
    }
    head += "Transfer-Encoding: chunked\r\n\r\n";
    const long long limit = options_.limit;
    const std::string end = "0\r\n\r\n";
    // Sends all of text; false once the client is gone.
    const auto sendAll = [this, client](const std::string& text) {
        size_t sent = 0;
        while (sent < text.size()) {
            // A stop from the destructor also returns false here, so a client that no longer reads
            // cannot keep the thread from ending.
            if (!waitFor(client, POLLOUT, wakeRead_)) {
                return false;
            }
            const ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EAGAIN) {
                continue;
            }
            if (n < 0) {
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    };
    long long body = 0;
    bool gone = !sendAll(head);
    while (!gone && body < limit) {
        // With a limit of 100000 the chunks are 65536 and 34464 bytes, with size lines "10000" and
        // "86a0"; the last chunk is cut so that body meets the limit exactly.
        const long long size = std::min<long long>(0x10000, limit - body);
        char sizeLine[32];
        std::snprintf(sizeLine, sizeof(sizeLine), "%llx\r\n", size);
        gone = !sendAll(sizeLine + std::string(static_cast<size_t>(size), 'z') + "\r\n");
        if (!gone) {
            // Counts chunks handed whole to the kernel, which may be more than the client has
            // read; a chunk broken off midway adds nothing.
            body += size;
        }
    }
    if (!gone) {
        gone = !sendAll(end);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        answers_.emplace_back(body, gone);
    }
    ended_.notify_all();
}

HugeFile::HugeFile(std::string path) : path_(std::move(path)) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Growing the file by ftruncate writes no data, so its 2^40 bytes are a hole that reads as
    // zeros.
    made_ = fd >= 0 && ::ftruncate(fd, 1LL << 40) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
}

HugeFile::~HugeFile() {
    empty();
}

void HugeFile::empty() {
    (void)!::truncate(path_.c_str(), 0);
}

bool endsWithin(std::chrono::seconds limit, HugeFile& file, const std::function<void()>& work) {
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(limit) == std::future_status::ready) {
        // get() rethrows here what work threw, so a failure inside work reaches the caller.
        done.get();
        return true;
    }
    file.empty();
    // Waits without a limit: it returns because a reader meets the end of the emptied file, so
    // work must be something that reading this file keeps busy.
    done.get();
    return false;
}

}  // namespace pellora::test
