/*
 * Runs an HTTPS server inside the test process, on one or more addresses that share a port, and
 * records the requests it dispatches. A worker thread takes a connection through the TLS handshake
 * and a keep-alive loop; each request is recorded, matched against queued faults and routes, and
 * then answered, possibly delayed, damaged or cut short. The test thread and the workers share
 * routes, faults and records under one mutex, with a condition variable for waiting. Handlers and
 * fault hooks run without that mutex. Routes, key pairs and faults have to be in place before the
 * request that should meet them.
 */
#include "support/StandInService.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/SignatureCheck.h"
#include "support/TestCa.h"

namespace pellora::test {

namespace {

constexpr int kReadTimeoutMs = 10000;
constexpr int kKeepAliveTimeoutMs = 10000;
constexpr size_t kWorkerThreads = 32;

// One accepted TLS connection.
struct Connection {
    // serveConnection owns both the socket and the SSL object and releases them at its end; the
    // stream below only borrows them.
    int fd = -1;
    SSL* ssl = nullptr;
    // Numbered from 1 in the order of registration; 0 means the connection was never registered.
    long id = 0;
    std::string localAddress;
    int localPort = 0;
    std::string remoteAddress;
    int remotePort = 0;
    // The head of the request being read: request line and header lines, as they arrived.
    RequestHeadCapture head;
    // Set by a fault: the connection ends with a reset instead of a close.
    bool reset = false;
};

// The connection served by the calling thread: httplib calls the routes on that thread.
thread_local Connection* currentConnection = nullptr;

// True also when poll reports an error or a hang-up; the read or write that follows then finds it
// out. A signal restarts the wait with the full timeout.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// An address of another family leaves port unchanged and ip empty.
void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// httplib's view of a TLS connection. Reads keep a copy of the request head, which httplib itself
// keeps only in a sorted map.
class TlsStream : public httplib::Stream {
public:
    explicit TlsStream(Connection& connection) : connection_(connection) {}

    bool is_readable() const override {
        // OpenSSL may hold decrypted bytes while the socket itself has nothing to read. Polling
        // alone would then wait out the timeout with data at hand.
        return SSL_pending(connection_.ssl) > 0 || waitFor(connection_.fd, POLLIN, kReadTimeoutMs);
    }

    bool is_writable() const override {
        return !connection_.reset && waitFor(connection_.fd, POLLOUT, kReadTimeoutMs);
    }

    // Returns 0 when the peer ended the TLS session properly, and -1 on a timeout or any other
    // failure.
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) {
            return -1;
        }
        const int n = SSL_read(connection_.ssl, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (n <= 0) {
            return SSL_get_error(connection_.ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        connection_.head.take(ptr, static_cast<size_t>(n));
        return n;
    }

    // Either the whole buffer goes out or the result is -1, even if a part was sent before. The
    // reset flag is tested before each piece so that nothing more leaves once a fault has asked
    // for a reset.
    ssize_t write(const char* ptr, size_t size) override {
        size_t done = 0;
        while (done < size) {
            if (connection_.reset) {
                return -1;
            }
            const int n = SSL_write(connection_.ssl, ptr + done,
                                    static_cast<int>(std::min<size_t>(size - done, INT_MAX)));
            if (n <= 0) {
                return -1;
            }
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.remoteAddress;
        port = connection_.remotePort;
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.localAddress;
        port = connection_.localPort;
    }

    socket_t socket() const override { return connection_.fd; }

private:
    Connection& connection_;
};

std::string gzipText(const std::string& data) {
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 selects the gzip header and trailer instead of zlib's
    // own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("stand-in: deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    // The buffer is at least deflateBound() long, so a single Z_FINISH call is expected to reach
    // Z_STREAM_END.
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Comes before the result is tested so that the zlib state is released on the throwing path
    // too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("stand-in: deflate failed");
    }
    return out;
}

struct Route {
    std::string method;
    std::string path;
    StandInService::Handler handler;
    StandInService::Auth auth;
};

// A route's path against a request's: equal, or equal but for the route's "*" segments, each of
// which stands for one non-empty segment.
bool routeMatches(const std::string& routePath, const std::string& path) {
    if (routePath.find('*') == std::string::npos) {
        return routePath == path;
    }
    size_t r = 0;
    size_t p = 0;
    while (r <= routePath.size() && p <= path.size()) {
        const size_t routeEnd = std::min(routePath.find('/', r), routePath.size());
        const size_t pathEnd = std::min(path.find('/', p), path.size());
        const std::string piece = routePath.substr(r, routeEnd - r);
        if (piece == "*" ? pathEnd == p : piece != path.substr(p, pathEnd - p)) {
            return false;
        }
        if (routeEnd == routePath.size() || pathEnd == path.size()) {
            return routeEnd == routePath.size() && pathEnd == path.size();
        }
        r = routeEnd + 1;
        p = pathEnd + 1;
    }
    return false;
}

struct QueuedFault {
    std::string method;  // empty: any request
    std::string path;
    StandInFault fault;
};

class TlsListener;

}  // namespace

// State shared by the test thread and the workers. The mutex guards the members from stopping to
// connectionsAccepted. The options, port and context are settled before the first thread starts
// and are read without it; listeners and threads are touched only by the constructor and
// destructor.
class StandInService::Impl {
public:
    explicit Impl(const Options& options);
    ~Impl();

    void serveConnection(int fd, TlsListener& listener);
    void dispatch(const httplib::Request& request, httplib::Response& response);

    // Waits for the duration, until the service stops or until the test ends the stalls (once
    // more than `ended` times); false when it stopped.
    bool pause(std::chrono::milliseconds duration, long ended);

    Options options;
    int port = 0;
    SSL_CTX* context = nullptr;

    mutable std::mutex lock;
    // Notified when a request is recorded, when the test ends the stalls and when the service
    // stops; waitForRequests and pause wait on it.
    mutable std::condition_variable changed;
    bool stopping = false;
    long stallsEnded = 0;  // how often the test ended the stalls under way
    std::vector<Route> routes;
    std::deque<QueuedFault> faults;
    std::vector<RecordedRequest> records;
    SignatureCheck signatureCheck;
    // Points at objects on the workers' stacks. serveConnection removes its entry before it
    // returns, so the pointers are valid while the mutex is held.
    std::set<Connection*> connections;
    long connectionsAccepted = 0;

    std::vector<std::unique_ptr<TlsListener>> listeners;
    std::vector<std::thread> threads;

private:
    // endedBefore: how often the stalls were ended before the request came.
    void answer(Connection& connection, const StandInAnswer& answer, const StandInFault* fault,
                long endedBefore, httplib::Response& response);
};

namespace {

// httplib's server with TLS and the connection loop of our own, so the stand-in sees the request
// bytes and can end a connection the way a fault asks.
class TlsListener : public httplib::Server {
public:
    explicit TlsListener(StandInService::Impl& service) : service_(service) {
        // A kept-alive connection holds its worker until it closes: enough workers that one
        // client's idle connections never hold up another's.
        new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
        // The callback replaces httplib's default one, so it has to apply the default options
        // itself. It also gives access to the listening socket, which widenBacklog needs later.
        set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listenSocket_ = sock;
        });
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            service_.dispatch(request, response);
        };
        // Patterns that match any path send the requests to dispatch, where the service's own
        // routes, faults and records decide.
        Get(".*", handler);
        Post(".*", handler);
        Put(".*", handler);
        Delete(".*", handler);
        Patch(".*", handler);
        Options(".*", handler);
        // Storage tests upload files larger than the library's default limit.
        set_payload_max_length(std::numeric_limits<size_t>::max());
    }

    // httplib listens with a backlog of 5: clients that connect at once beyond that would have their
    // connection attempt dropped and repeated a second later.
    bool widenBacklog() const {
        // Calling listen() again on a socket that already listens only changes its backlog. This
        // works after binding, once the callback above has stored the socket.
        return listenSocket_ != INVALID_SOCKET && ::listen(listenSocket_, SOMAXCONN) == 0;
    }

    // Returns when the client stays idle too long, closes, fails or meets a reset. It releases
    // nothing; the caller tears the connection down.
    void serve(Connection& connection) {
        TlsStream stream(connection);
        for (;;) {
            // A further request may already sit decrypted in OpenSSL, where poll cannot see it.
            if (SSL_pending(connection.ssl) == 0 && !waitFor(connection.fd, POLLIN, kKeepAliveTimeoutMs)) {
                return;
            }
            // Each request on a kept-alive connection needs its own head, since dispatch builds
            // the record from this capture.
            connection.head.restart();
            bool closed = false;
            // httplib's copy of the headers only (the record keeps them as sent): the kit's requests
            // ask for gzip, but only a queued fault makes an answer gzip; and without a content type
            // the body reaches the routes as it is, never parsed as a form or cut off as one.
            const bool served = process_request(stream, false, closed, [](httplib::Request& request) {
                request.headers.erase("Accept-Encoding");
                request.headers.erase("Content-Type");
            });
            if (!served || closed || connection.reset) {
                return;
            }
        }
    }

private:
    // Takes the place of httplib's plain-socket handling. serveConnection closes the socket
    // itself, so there is nothing left to close here.
    bool process_and_close_socket(socket_t sock) override {
        service_.serveConnection(sock, *this);
        return true;
    }

    StandInService::Impl& service_;
    socket_t listenSocket_ = INVALID_SOCKET;
};

}  // namespace

// On return the listeners are bound and accepting, so a test can connect at once. Failure to load
// the certificate, bind or listen throws.
StandInService::Impl::Impl(const Options& givenOptions) : options(givenOptions) {
    // A client that hangs up while we write must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (options.addresses.empty()) {
        throw std::invalid_argument("stand-in: no address to listen on");
    }
    std::string certFile = options.certFile;
    std::string keyFile = options.keyFile;
    // The certificate decides for both: without one, a key file given in the options is ignored
    // and the pair comes from the test CA.
    if (certFile.empty()) {
        certFile = TestCa::instance().certFile();
        keyFile = TestCa::instance().keyFile();
    }
    context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(context, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("stand-in: cannot load the server certificate");
    }

    port = options.port;
    for (const std::string& address : options.addresses) {
        auto listener = std::make_unique<TlsListener>(*this);
        if (port == 0) {
            port = listener->bind_to_any_port(address);
            if (port <= 0) {
                throw std::runtime_error("stand-in: cannot listen on " + address);
            }
        } else if (!listener->bind_to_port(address, port)) {
            throw std::runtime_error("stand-in: cannot listen on " + address + ":" + std::to_string(port));
        }
        if (!listener->widenBacklog()) {
            throw std::runtime_error("stand-in: cannot widen the backlog on " + address);
        }
        listeners.push_back(std::move(listener));
    }
    // Threads start only after every address is bound. The raw pointer handed to each stays valid
    // because the vector owns the listener through a unique_ptr.
    for (auto& listener : listeners) {
        TlsListener* server = listener.get();
        threads.emplace_back([server] { server->listen_after_bind(); });
        // stop() does nothing before the accept loop runs.
        while (!server->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// The order matters. Setting stopping first keeps new connections from registering, the shutdowns
// wake workers blocked on a socket, and the notification wakes those in a pause. The joins wait
// for the accept loops and their workers; only then can the listeners and the TLS context they use
// go.
StandInService::Impl::~Impl() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        // The descriptors listed here are still open, because a worker removes its entry under
        // this mutex before it closes the socket. Closing first could let the number be reused and
        // the wrong socket be shut down.
        for (Connection* connection : connections) {
            ::shutdown(connection->fd, SHUT_RDWR);
        }
    }
    changed.notify_all();
    for (auto& listener : listeners) {
        listener->stop();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    listeners.clear();
    SSL_CTX_free(context);
}

bool StandInService::Impl::pause(std::chrono::milliseconds duration, long ended) {
    std::unique_lock<std::mutex> guard(lock);
    // The condition is tested before waiting, so an end of the stalls that came between recording
    // and this call is not lost. If the request noted 2 and the count is now 3, the wait returns
    // at once with true.
    changed.wait_for(guard, duration, [this, ended] { return stopping || stallsEnded != ended; });
    return !stopping;
}

// Carries one accepted socket from registration to closing and runs on a worker for as long as the
// connection lives. Whatever fails on the way, the socket is closed at the end.
void StandInService::Impl::serveConnection(int fd, TlsListener& listener) {
    Connection connection;
    connection.fd = fd;
    const int on = 1;
    // Without this, small writes could be held back and merged, which would blur the pieces of a
    // slow answer.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressOf(address, connection.localAddress, connection.localPort);
    }
    length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressOf(address, connection.remoteAddress, connection.remotePort);
    }
    // Stays false when the service is already stopping; the socket is then closed without a
    // handshake.
    bool registered = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!stopping) {
            connection.id = ++connectionsAccepted;
            connections.insert(&connection);
            registered = true;
        }
    }
    if (registered) {
        connection.ssl = SSL_new(context);
        if (connection.ssl != nullptr && SSL_set_fd(connection.ssl, fd) == 1 &&
            SSL_accept(connection.ssl) == 1) {
            // dispatch finds the connection through this thread-local pointer. It is cleared
            // afterwards because the pool thread goes on to other connections while this object
            // leaves the stack.
            currentConnection = &connection;
            listener.serve(connection);
            currentConnection = nullptr;
            // A close notification would announce an orderly end, which a connection due for a
            // reset must not do.
            if (!connection.reset) {
                SSL_shutdown(connection.ssl);
            }
        }
        // OpenSSL's error queue belongs to the thread. Entries left behind could make
        // SSL_get_error misjudge the next connection on this worker.
        ERR_clear_error();
        SSL_free(connection.ssl);
        std::lock_guard<std::mutex> guard(lock);
        connections.erase(&connection);
    }
    if (connection.reset) {
        // Linger 0: close() sends RST instead of FIN.
        const linger abort{1, 0};
        // Only sets the option; the reset itself goes out with the close below, so this has to
        // come first and no shutdown may precede it.
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        ::shutdown(fd, SHUT_RDWR);
    }
    ::close(fd);
}

// Handles one request on the connection's worker thread: picks a fault and a route, checks the
// signature, records, and then answers. The mutex is taken in short sections and is free while a
// hook or handler runs, so these may call the service's public methods without a deadlock.
void StandInService::Impl::dispatch(const httplib::Request& request, httplib::Response& response) {
    Connection* connection = currentConnection;
    if (connection == nullptr) {
        response.status = 500;
        return;
    }
    RecordedRequest record;
    // If the captured head does not parse, the record still gets httplib's method and target.
    if (!RecordedRequest::parseHead(connection->head.text(), record)) {
        record.method = request.method;
        record.target = request.target;
    }
    record.body = request.body;
    record.localAddress = connection->localAddress;
    record.localPort = connection->localPort;
    record.remoteAddress = connection->remoteAddress;
    record.remotePort = connection->remotePort;
    record.connectionId = connection->id;

    std::unique_ptr<StandInFault> fault;
    bool routed = false;
    StandInService::Handler handler;
    bool signedRoute = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        const std::string path = record.path();
        // The first fault in queue order that fits is used up, whether or not a route exists. A
        // fault for any request therefore goes before a specific one queued later.
        for (auto queued = faults.begin(); queued != faults.end(); ++queued) {
            if (queued->method.empty() || (queued->method == record.method && queued->path == path)) {
                fault = std::make_unique<StandInFault>(queued->fault);
                faults.erase(queued);
                break;
            }
        }
        for (const Route& candidate : routes) {
            if (candidate.method == record.method && routeMatches(candidate.path, path)) {
                routed = true;
                // Copied so that it can run after the mutex is released, even if the list of
                // routes changes meanwhile.
                handler = candidate.handler;
                signedRoute = candidate.auth == StandInService::Auth::Signed;
                break;
            }
        }
    }

    StandInAnswer reply;
    // Starts with status 0, which counts as passed, so unsigned and unknown routes need no case of
    // their own.
    CheckVerdict verdict;
    if (routed && signedRoute) {
        std::lock_guard<std::mutex> guard(lock);
        verdict = signatureCheck.check(record);
    }
    record.checkFailure = verdict.result;
    long stallsEndedBefore = 0;  // an end of the stalls from now on ends this request's too
    {
        std::lock_guard<std::mutex> guard(lock);
        // Recording comes before the hook, stall and answer. A test can thus wait for the request
        // to arrive while its answer is still held back, and a client that has its answer finds
        // the request recorded.
        records.push_back(record);
        // Read in the same locked section as the recording: once a test sees the record, a call to
        // endStalls is sure to cover this request.
        stallsEndedBefore = stallsEnded;
    }
    changed.notify_all();

    if (fault && fault->hold) {
        fault->hold();
    }
    // A replaced answer wins over the 404, the signature error and the handler, which then does
    // not run. Other faults keep the normal choice below.
    if (fault && fault->replaceAnswer) {
        reply = fault->answer;
    } else if (!routed) {
        reply = StandInAnswer::text(404, "404 page not found");
    } else if (!verdict.passed()) {
        reply = StandInAnswer::json(
            "{\"result\":\"" + verdict.result + "\",\"msg\":\"" + verdict.message + "\"}", verdict.status);
    } else {
        // The handler runs before any reset or cut is applied, so its effects remain even when the
        // client gets no full answer, as after a connection lost late.
        reply = handler(record);
    }
    answer(*connection, reply, fault.get(), stallsEndedBefore, response);
}

// Applies a fault in a fixed order: stall, reset before the answer, corruption, gzip, then cutting
// or slowing the body. Without a fault the answer goes out in one piece.
void StandInService::Impl::answer(Connection& connection, const StandInAnswer& reply,
                                  const StandInFault* fault, long endedBefore, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name, value);
    }
    // Shared because the content provider below sends the body after this function has returned.
    auto body = std::make_shared<std::string>(reply.body);
    if (fault == nullptr) {
        response.set_content(*body, reply.contentType);
        return;
    }
    if (fault->stall.count() > 0 && !pause(fault->stall, endedBefore)) {
        // With the flag set, the stream refuses every write, so not even the status line reaches
        // the client.
        connection.reset = true;
        return;
    }
    if (fault->resetBeforeAnswer) {
        connection.reset = true;
        return;
    }
    // Flips all bits of the middle byte, index 5 of a 10-byte body, and leaves the length alone.
    // Done before compression, the gzip data stays well formed and only the content is wrong.
    if (fault->corruptBody && !body->empty()) {
        (*body)[body->size() / 2] ^= static_cast<char>(0xFF);
    }
    if (fault->gzipBody) {
        *body = gzipText(*body);
        response.set_header("Content-Encoding", "gzip");
    }
    // Negative values switch these off, while 0 cuts before the first body byte. The counts apply
    // to the body as sent, so after gzip they count compressed bytes.
    const long resetAfter = fault->resetAfterBodyBytes;
    const long truncateAfter = fault->truncateAfterBodyBytes;
    if (resetAfter < 0 && truncateAfter < 0 && fault->slowChunkBytes == 0) {
        response.set_content(*body, reply.contentType);
        return;
    }
    // The number of body bytes that may go out. If both cuts are set, the reset takes precedence.
    size_t limit = body->size();
    if (resetAfter >= 0) {
        limit = std::min(limit, static_cast<size_t>(resetAfter));
    } else if (truncateAfter >= 0) {
        limit = std::min(limit, static_cast<size_t>(truncateAfter));
    }
    const size_t chunk = fault->slowChunkBytes;
    const std::chrono::milliseconds pauseEach = fault->slowPause;
    // The provider runs on this same thread while serve is still at work, so the connection
    // outlives it.
    Connection* target = &connection;
    // Announces the full length even when less will follow. A 100-byte body truncated after 40 is
    // announced as 100, so the client can tell that 60 are missing.
    response.set_content_provider(body->size(), reply.contentType,
                                  [this, body, limit, chunk, pauseEach, resetAfter, target, endedBefore](
                                      size_t offset, size_t length, httplib::DataSink& sink) {
                                      // Returning false makes httplib give the connection up. The
                                      // flag decides how it ends: a reset for resetAfter, an
                                      // ordinary close for truncation.
                                      if (offset >= limit) {
                                          if (resetAfter >= 0) {
                                              target->reset = true;
                                          }
                                          return false;
                                      }
                                      // A 10-byte body in chunks of 4 goes out as 4, 4 and 2 bytes
                                      // with a pause before each, the first included. Once the
                                      // stalls are ended, the remaining pauses return at once.
                                      size_t n = std::min(length, limit - offset);
                                      if (chunk > 0) {
                                          n = std::min(n, chunk);
                                          if (!pause(pauseEach, endedBefore)) {
                                              target->reset = true;
                                              return false;
                                          }
                                      }
                                      return sink.write(body->data() + offset, n);
                                  });
}

StandInAnswer StandInAnswer::json(const std::string& body, int status) {
    StandInAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

StandInAnswer StandInAnswer::text(int status, const std::string& body, const std::string& contentType) {
    StandInAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    return answer;
}

// Like the other builders, sets only its own part of a default fault. Since answer() looks at each
// field separately, a test can set several on the returned object.
StandInFault StandInFault::answerWith(const StandInAnswer& answer) {
    StandInFault fault;
    fault.replaceAnswer = true;
    fault.answer = answer;
    return fault;
}

StandInFault StandInFault::answerWith(int status, const std::string& body, const std::string& contentType) {
    return answerWith(StandInAnswer::text(status, body, contentType));
}

StandInFault StandInFault::stallFor(std::chrono::milliseconds duration) {
    StandInFault fault;
    fault.stall = duration;
    return fault;
}

StandInFault StandInFault::resetBefore() {
    StandInFault fault;
    fault.resetBeforeAnswer = true;
    return fault;
}

StandInFault StandInFault::resetAfter(long bodyBytes) {
    StandInFault fault;
    fault.resetAfterBodyBytes = bodyBytes;
    return fault;
}

StandInFault StandInFault::truncateAfter(long bodyBytes) {
    StandInFault fault;
    fault.truncateAfterBodyBytes = bodyBytes;
    return fault;
}

StandInFault StandInFault::slowly(std::size_t chunkBytes, std::chrono::milliseconds pause) {
    StandInFault fault;
    // 0 means "not slow" in answer(), so a request for empty chunks becomes one byte at a time.
    fault.slowChunkBytes = chunkBytes == 0 ? 1 : chunkBytes;
    fault.slowPause = pause;
    return fault;
}

StandInFault StandInFault::corrupted() {
    StandInFault fault;
    fault.corruptBody = true;
    return fault;
}

// The hook runs on the worker after the request is recorded and blocks that answer until it
// returns. It has to return before the service can be destroyed, since the destructor waits for
// the workers.
StandInFault StandInFault::heldBy(std::function<void()> hold) {
    StandInFault fault;
    fault.hold = std::move(hold);
    return fault;
}

StandInFault StandInFault::gzipped() {
    StandInFault fault;
    fault.gzipBody = true;
    return fault;
}

StandInService::StandInService() : StandInService(Options()) {}

StandInService::StandInService(const Options& options) : impl_(std::make_unique<Impl>(options)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
StandInService::~StandInService() = default;

int StandInService::port() const {
    return impl_->port;
}

std::string StandInService::url(const std::string& address) const {
    std::string host = address.empty() ? impl_->options.addresses.front() : address;
    if (host.find(':') != std::string::npos) {
        host = "[" + host + "]";
    }
    return "https://" + host + ":" + std::to_string(impl_->port);
}

void StandInService::route(const std::string& method, const std::string& path, Handler handler, Auth auth) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->routes.push_back(Route{method, path, std::move(handler), auth});
}

// The first match wins, so a route put in front overrides an earlier one for the same path, which
// stays in the list behind it.
void StandInService::routeFirst(const std::string& method, const std::string& path, Handler handler,
                                Auth auth) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->routes.insert(impl_->routes.begin(), Route{method, path, std::move(handler), auth});
}

void StandInService::addKeyPair(const std::string& accessId, const std::string& secretKey) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->signatureCheck.addKeyPair(accessId, secretKey);
}

void StandInService::queueFault(const StandInFault& fault) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    // The empty method is the mark for any request; the path is then not looked at.
    impl_->faults.push_back(QueuedFault{std::string(), std::string(), fault});
}

void StandInService::queueFault(const std::string& method, const std::string& path,
                                const StandInFault& fault) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->faults.push_back(QueuedFault{method, path, fault});
}

// A fault leaves the queue when its request is matched, so 0 does not mean that the last faulty
// answer is finished.
std::size_t StandInService::pendingFaults() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->faults.size();
}

// Counts up instead of setting a flag: stalls under way see a changed number and end, while
// requests recorded later note the new number and stall as usual.
void StandInService::endStalls() {
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        ++impl_->stallsEnded;
    }
    impl_->changed.notify_all();
}

// Returns a copy, so the caller can go through it while workers add further records.
std::vector<RecordedRequest> StandInService::requests() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->records;
}

std::size_t StandInService::requestCount() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->records.size();
}

RecordedRequest StandInService::lastRequest() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    // With nothing recorded the result is a default record, not an error.
    return impl_->records.empty() ? RecordedRequest() : impl_->records.back();
}

// The count is the total since the last clearRequests, not the number of new ones: with 2
// recorded, waiting for the next takes 3. False means the timeout passed first.
bool StandInService::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(impl_->lock);
    return impl_->changed.wait_for(guard, timeout, [this, count] { return impl_->records.size() >= count; });
}

// Leaves the connection count and numbering as they are, so connection ids in later records stay
// comparable with earlier ones.
void StandInService::clearRequests() {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->records.clear();
}

// Connections are counted on registration, before the handshake, so one whose TLS handshake fails
// is included. Fewer connections than requests shows that some were reused.
long StandInService::connectionCount() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->connectionsAccepted;
}

}  // namespace pellora::test
