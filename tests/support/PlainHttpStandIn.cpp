/*
 * Runs an httplib server on a loopback port in a background thread and answers from a table of
 * exact method-and-path routes. An overridden connection loop serves each accepted socket through
 * a stream that copies the incoming bytes into a head capture before httplib parses them. The
 * dispatcher rebuilds the request from that capture, stores it and then runs the matching handler.
 * One mutex guards the routes, the records, the stop flag and the open sockets, which the
 * destructor shuts down before it stops the server and joins the thread.
 */
#include "support/PlainHttpStandIn.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace pellora::test {

namespace {

// Bounds each single poll, and so also how long an idle kept-alive connection stays open.
constexpr int kWaitMs = 5000;

// The request head being read on the calling thread's connection: httplib keeps the header lines
// only in a sorted map, the record needs them as sent.
struct Connection {
    int fd = -1;
    RequestHeadCapture head;
};

// Set while the connection loop runs, so that dispatch, called by httplib on the same thread,
// finds the capture of its own connection.
thread_local Connection* currentConnection = nullptr;

// False on a time-out or a poll error. A hang-up also counts as ready, so that the following recv
// or send reports it; a signal starts the full wait again.
bool waitFor(int fd, short events) {
    pollfd entry{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, kWaitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

class PlainStream : public httplib::Stream {
public:
    explicit PlainStream(Connection& connection) : connection_(connection) {}

    bool is_readable() const override { return waitFor(connection_.fd, POLLIN); }
    bool is_writable() const override { return waitFor(connection_.fd, POLLOUT); }

    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) {
            return -1;
        }
        const ssize_t n = ::recv(connection_.fd, ptr, size, 0);
        if (n > 0) {
            // The capture ignores what follows the blank line of the head, so body bytes may pass
            // through here as well.
            connection_.head.take(ptr, static_cast<size_t>(n));
        }
        return n;
    }

    // send may take only a part, so the loop goes on from done; the caller gets the full size or
    // -1, never a partial count.
    ssize_t write(const char* ptr, size_t size) override {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(connection_.fd, ptr + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return -1;
            }
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return connection_.fd; }

private:
    Connection& connection_;
};

struct Route {
    std::string method;
    std::string path;
    PlainHttpStandIn::Handler handler;
};

}  // namespace

class PlainHttpStandIn::Impl : public httplib::Server {
public:
    Impl() {
        // This holds for the whole test process and is not undone by the destructor.
        std::signal(SIGPIPE, SIG_IGN);
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            dispatch(request, response);
        };
        // The pattern matches any path, so a request without a route still reaches dispatch and is
        // recorded before it gets its 404.
        Get(".*", handler);
        Post(".*", handler);
        Put(".*", handler);
        Delete(".*", handler);
        port = bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            throw std::runtime_error("plain stand-in: cannot listen on 127.0.0.1");
        }
        thread = std::thread([this] { listen_after_bind(); });
        // The object counts as built only once the accept loop runs; a stop() before that could
        // miss it and leave the destructor's join waiting.
        while (!is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~Impl() override {
        {
            // The shutdown wakes connection threads that wait in poll, which could otherwise delay
            // the join by up to five seconds. With the flag set under the same lock, a connection
            // accepted later is closed at once.
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
            for (int fd : openFds) {
                ::shutdown(fd, SHUT_RDWR);
            }
        }
        stop();
        thread.join();
    }

    void dispatch(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record;
        // The captured head is preferred because it has the header lines in their order; httplib's
        // method and target step in when it cannot be parsed.
        if (currentConnection == nullptr || !RecordedRequest::parseHead(currentConnection->head.text(), record)) {
            record.method = request.method;
            record.target = request.target;
        }
        record.body = request.body;
        record.localAddress = "127.0.0.1";
        record.localPort = port;
        PlainHttpStandIn::Handler handler;
        {
            // The handler is copied out and called after the lock is released, so it may itself
            // call route() or requests(), which take the same non-recursive mutex.
            std::lock_guard<std::mutex> guard(lock);
            records.push_back(record);
            const std::string path = record.path();
            // The first match wins, so a second route for the same method and path is never
            // reached.
            for (const Route& candidate : routes) {
                if (candidate.method == record.method && candidate.path == path) {
                    handler = candidate.handler;
                    break;
                }
            }
        }
        const StandInAnswer answer =
            handler ? handler(record) : StandInAnswer::text(404, "404 page not found");
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) {
            response.set_header(name, value);
        }
        response.set_content(answer.body, answer.contentType);
    }

    int port = 0;
    std::thread thread;
    mutable std::mutex lock;
    bool stopping = false;
    std::set<int> openFds;
    std::vector<Route> routes;
    std::vector<RecordedRequest> records;

private:
    // Owns fd from here on and closes it on both ways out. One call serves all requests of a
    // connection, until it goes idle, fails or is to be closed.
    bool process_and_close_socket(socket_t fd) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping) {
                ::close(fd);
                return true;
            }
            openFds.insert(fd);
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Connection connection;
        connection.fd = fd;
        currentConnection = &connection;
        PlainStream stream(connection);
        for (;;) {
            if (!waitFor(fd, POLLIN)) {
                break;
            }
            // Without this the finished head of the first request would be recorded again for each
            // later one on the connection.
            connection.head.restart();
            bool closed = false;
            // Without a content type httplib hands the body over as sent, never parsed as a form.
            const bool served = process_request(stream, false, closed, [](httplib::Request& request) {
                // The record still shows this header, since its lines come from the capture.
                request.headers.erase("Content-Type");
            });
            if (!served || closed) {
                break;
            }
        }
        currentConnection = nullptr;
        {
            // Taken out of the set before the close, so the destructor cannot shut down a
            // descriptor number that the kernel has given out again.
            std::lock_guard<std::mutex> guard(lock);
            openFds.erase(fd);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        return true;
    }
};

PlainHttpStandIn::PlainHttpStandIn() : impl_(std::make_unique<Impl>()) {}

// Defaulted here because unique_ptr can delete Impl only where the type is complete.
PlainHttpStandIn::~PlainHttpStandIn() = default;

int PlainHttpStandIn::port() const {
    return impl_->port;
}

std::string PlainHttpStandIn::address() const {
    return "127.0.0.1:" + std::to_string(impl_->port);
}

std::string PlainHttpStandIn::url() const {
    return "http://" + address();
}

void PlainHttpStandIn::route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->routes.push_back(Route{method, path, std::move(handler)});
}

std::vector<RecordedRequest> PlainHttpStandIn::requests() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->records;
}

std::size_t PlainHttpStandIn::requestCount() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->records.size();
}

void PlainHttpStandIn::clearRequests() {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->records.clear();
}

}  // namespace pellora::test
