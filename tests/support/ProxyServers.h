#pragma once

#include <map>
#include <memory>
#include <string>

class QTemporaryDir;

namespace pellora::test {

class PeerProcess;

// Real proxies on a free loopback port, each from a folder of its own, started by the constructor
// in the foreground and stopped by the destructor. Each throws std::runtime_error when its program
// is missing or does not start.

// An HTTP proxy (tinyproxy); with a user, it demands those credentials.
class HttpProxyServer {
public:
    explicit HttpProxyServer(const std::string& user = "", const std::string& password = "");
    ~HttpProxyServer();

    int port() const { return port_; }
    // One line per request, "CONNECT 127.0.0.1:443" among them.
    std::string log() const;

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string dir_;
    int port_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

// A SOCKS proxy without authentication (dante): SOCKS4 and SOCKS5, or only the version asked for,
// refusing the other one itself.
class SocksProxyServer {
public:
    enum class Version { kAny, k4, k5 };

    explicit SocksProxyServer(Version version = Version::kAny);
    ~SocksProxyServer();

    int port() const { return port_; }
    // dante's log: a line per connection it passed.
    std::string log() const;

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string dir_;
    int port_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

// A SOCKS5 proxy that demands a user name and password (microsocks; dante checks passwords only
// against the system's accounts).
class SocksAuthProxyServer {
public:
    SocksAuthProxyServer(const std::string& user, const std::string& password);
    ~SocksAuthProxyServer();

    int port() const { return port_; }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    int port_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

// An HTTP proxy (squid) with a hosts file of its own: it resolves only the names given (to their
// addresses) and refuses to connect anywhere else, so a name it knows is reachable only through it.
// It never asks a DNS server.
class SquidProxyServer {
public:
    explicit SquidProxyServer(const std::map<std::string, std::string>& hosts);
    ~SquidProxyServer();

    int port() const { return port_; }
    // squid's access log: a line per finished request, "TCP_TUNNEL/200 ... CONNECT HOST:PORT" or
    // "TCP_DENIED/403 ... CONNECT HOST:PORT" among them.
    std::string log() const;
    // Waits until the access log holds text (a tunnel is logged once it closes); false when it did
    // not within the wait.
    bool waitForLog(const std::string& text, int timeoutMs = 30000) const;

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string dir_;
    int port_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace pellora::test
