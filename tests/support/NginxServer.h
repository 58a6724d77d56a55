#pragma once

#include <memory>
#include <string>
#include <vector>

class QTemporaryDir;

namespace pellora::test {

class PeerProcess;

// nginx serving HTTPS (HTTP/2, TLS 1.2 and 1.3) with a test CA certificate on a free loopback port,
// from a folder of its own; started in the foreground by the constructor, stopped by the
// destructor. Throws std::runtime_error when it cannot start.
class NginxServer {
public:
    struct Options {
        // Directives inside the server block (locations and the like).
        std::string serverDirectives;
        // Directives inside the http block.
        std::string httpDirectives;
        // Addresses to listen on, all with the same port.
        std::vector<std::string> addresses{"127.0.0.1"};
        // Empty: the test CA's server certificate.
        std::string certFile;
        std::string keyFile;
        // false: HTTPS offers HTTP/1.1 only.
        bool http2 = true;
        // Also plain HTTP on a second port of the first address (plainPort).
        bool plainHttp = false;
    };

    NginxServer();
    explicit NginxServer(const Options& options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int port() const { return port_; }
    // The plain HTTP port; 0 without one.
    int plainPort() const { return plainPort_; }
    // The document root; tests put the files to serve there.
    const std::string& root() const { return root_; }
    // root() + "/" + name.
    std::string file(const std::string& name) const;
    // "https://" + host + ":" + port + path.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    // "http://127.0.0.1:" + plainPort + path.
    std::string plainUrl(const std::string& path) const;
    // One line per request: remote address, request line, status, body bytes sent, request
    // length, protocol.
    std::string accessLog() const;
    // nginx logs a request after its answer went out: waits up to timeoutMs for text in the log.
    bool accessLogShows(const std::string& text, int timeoutMs = 3000) const;
    std::string errorLog() const;

private:
    bool start(const Options& options);

    std::unique_ptr<QTemporaryDir> folder_;
    std::string dir_;
    std::string root_;
    int port_ = 0;
    int plainPort_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace pellora::test
