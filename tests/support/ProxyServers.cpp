/*
 * Starts real proxy programs for tests: each constructor makes a temporary folder, finds the
 * program, and launches it in the foreground on a port just picked, with a configuration file
 * where one is used. A shared helper repeats the launch with another port until the process
 * accepts connections. The log readers load the program's log file anew on each call. The process
 * member is declared after the folder, so it is destroyed first and the program is stopped before
 * its files are removed.
 */
#include "support/ProxyServers.h"

#include "support/PeerProcess.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <stdexcept>

namespace pellora::test {

namespace {

const char* const kLoopback = "127.0.0.1";

// The caller's member keeps the folder alive: QTemporaryDir removes it when destroyed, so the
// returned path is good only that long.
std::string makeFolder(std::unique_ptr<QTemporaryDir>& folder) {
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        throw std::runtime_error("proxy: no temporary folder");
    }
    return folder->path().toStdString();
}

// Starts with a new port until one is free at bind time.
std::unique_ptr<PeerProcess> startOnFreePort(int& port, const std::string& what,
                                             const std::function<std::unique_ptr<PeerProcess>(int)>& launch) {
    // The picked port is not reserved, so another process may take it first. Each wait lasts up to
    // ten seconds, so five silent attempts take about 50 seconds before the throw; a process that
    // ends early cuts its wait short.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = pickFreePort(kLoopback);
        // launch runs once per attempt and must use the port it is given; a process that did not
        // come up is stopped at the end of the turn, before the next one starts.
        std::unique_ptr<PeerProcess> process = launch(port);
        if (process->waitUntilListening(kLoopback, port)) {
            return process;
        }
    }
    throw std::runtime_error(what + " did not start");
}

}  // namespace

HttpProxyServer::HttpProxyServer(const std::string& user, const std::string& password) {
    dir_ = makeFolder(folder_);
    const std::string program = findProgram("tinyproxy");
    process_ = startOnFreePort(port_, "tinyproxy", [&](int port) {
        const std::string conf = dir_ + "/tinyproxy.conf";
        std::ofstream out(conf, std::ios::trunc);
        out << "Port " << port << "\n"
            << "Listen " << kLoopback << "\n"
            << "Timeout 60\n"
            << "LogFile \"" << dir_ << "/tinyproxy.log\"\n"
            << "LogLevel Info\n"
            << "PidFile \"" << dir_ << "/tinyproxy.pid\"\n"
            << "MaxClients 64\n"
            << "Allow 127.0.0.1\n"
            << "DisableViaHeader Yes\n";
        // Without a user the proxy asks for no credentials, and a password given alone has no
        // effect.
        if (!user.empty()) {
            out << "BasicAuth " << user << " " << password << "\n";
        }
        // Closed before the launch, since text still in the stream's buffer would be missing when
        // the program reads its configuration.
        out.close();
        // With -d tinyproxy does not go into the background, so the process held here is the
        // server itself.
        return std::make_unique<PeerProcess>(std::vector<std::string>{program, "-d", "-c", conf},
                                             dir_ + "/stdout.log");
    });
}

HttpProxyServer::~HttpProxyServer() = default;

std::string HttpProxyServer::log() const {
    return readTextFile(dir_ + "/tinyproxy.log");
}

SocksProxyServer::SocksProxyServer(Version version) {
    dir_ = makeFolder(folder_);
    // For kAny the text is empty and the rule below matches both versions. With k4 a SOCKS5
    // request matches no pass rule, and dante blocks whatever no rule passes.
    const char* onlyVersion = version == Version::k4   ? "  proxyprotocol: socks_v4\n"
                              : version == Version::k5 ? "  proxyprotocol: socks_v5\n"
                                                       : "";
    const std::string program = findProgram("danted");
    process_ = startOnFreePort(port_, "danted", [&](int port) {
        const std::string conf = dir_ + "/danted.conf";
        std::ofstream out(conf, std::ios::trunc);
        // The client rule decides who may connect, the socks rule what they may ask for: only
        // CONNECT, and only to loopback addresses.
        out << "logoutput: " << dir_ << "/danted.log\n"
            << "internal: " << kLoopback << " port = " << port << "\n"
            << "external: " << kLoopback << "\n"
            << "clientmethod: none\n"
            << "socksmethod: none\n"
            << "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  log: connect error\n}\n"
            << "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  command: connect\n"
            << onlyVersion << "  log: connect error\n}\n";
        out.close();
        // Without -D danted stays in the foreground; -p puts its pid file into the folder instead
        // of the system's place.
        return std::make_unique<PeerProcess>(
            std::vector<std::string>{program, "-f", conf, "-p", dir_ + "/danted.pid", "-N", "1"},
            dir_ + "/stdout.log");
    });
}

SocksProxyServer::~SocksProxyServer() = default;

std::string SocksProxyServer::log() const {
    return readTextFile(dir_ + "/danted.log");
}

SocksAuthProxyServer::SocksAuthProxyServer(const std::string& user, const std::string& password) {
    // The path is needed only during the start, as this class offers no log; folder_ keeps the
    // folder itself.
    const std::string dir = makeFolder(folder_);
    const std::string program = findProgram("microsocks");
    // microsocks takes its settings as arguments, so there is no file to rewrite for a new port.
    process_ = startOnFreePort(port_, "microsocks", [&](int port) {
        return std::make_unique<PeerProcess>(
            std::vector<std::string>{program, "-i", kLoopback, "-p", std::to_string(port), "-u", user, "-P",
                                     password},
            dir + "/stdout.log");
    });
}

SocksAuthProxyServer::~SocksAuthProxyServer() = default;

SquidProxyServer::SquidProxyServer(const std::map<std::string, std::string>& hosts) {
    dir_ = makeFolder(folder_);
    // Started as root, squid works as its own unprivileged user, which must write its logs here.
    if (::geteuid() == 0) {
        ::chmod(dir_.c_str(), 0777);
    }
    // Each name is added with a blank before it, ready to follow the acl's type: a.test and b.test
    // give "dstdomain a.test b.test".
    std::string names;
    {
        // Written once, as only the port changes between attempts; the block closes the file
        // before squid starts.
        std::ofstream out(dir_ + "/hosts", std::ios::trunc);
        for (const auto& [name, address] : hosts) {
            out << address << " " << name << "\n";
            names += " " + name;
        }
    }
    const std::string program = findProgram("squid");
    process_ = startOnFreePort(port_, "squid", [&](int port) {
        const std::string conf = dir_ + "/squid.conf";
        std::ofstream out(conf, std::ios::trunc);
        out << "http_port " << kLoopback << ":" << port << "\n"
            << "pid_filename " << dir_ << "/squid.pid\n"
            << "access_log stdio:" << dir_ << "/access.log squid\n"
            << "cache_log " << dir_ << "/cache.log\n"
            << "cache_store_log none\n"
            << "coredump_dir " << dir_ << "\n"
            << "netdb_filename none\n"
            << "pinger_enable off\n"
            << "cache deny all\n"
            << "cache_mem 8 MB\n"
            << "hosts_file " << dir_
            << "/hosts\n"
            // Nothing answers there: a name outside the hosts file fails at once.
            << "dns_nameservers 127.0.0.1\n"
            << "shutdown_lifetime 0 seconds\n";
        // An acl without values would be of no use, so with no hosts both lines are left out and
        // everything is denied.
        if (!names.empty()) {
            out << "acl known dstdomain" << names << "\n"
                << "http_access allow localhost known\n";
        }
        // squid applies the first http_access line that matches, so this one has to come after the
        // allow line.
        out << "http_access deny all\n";
        out.close();
        // -N keeps squid in the foreground as one process.
        return std::make_unique<PeerProcess>(std::vector<std::string>{program, "-N", "-f", conf},
                                             dir_ + "/stdout.log");
    });
}

SquidProxyServer::~SquidProxyServer() = default;

std::string SquidProxyServer::log() const {
    return readTextFile(dir_ + "/access.log");
}

// Watches the folder rather than the file, so it works even before squid has created the log. The
// whole log is searched each time, so text from an earlier request counts too.
bool SquidProxyServer::waitForLog(const std::string& text, int timeoutMs) const {
    return waitForFolderChange(
        dir_, [&] { return log().find(text) != std::string::npos; }, timeoutMs);
}

}  // namespace pellora::test
