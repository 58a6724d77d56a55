/*
 * Runs a real nginx for a test: it writes a configuration into a temporary folder, spawns the
 * server on freshly picked ports and waits until they accept connections. The constructor repeats
 * that whole sequence on failure, since another process can take a port in between. Afterwards
 * tests put files under the document root, build URLs from the port and read the logs back from
 * the same folder.
 */
#include "support/NginxServer.h"

#include "support/PeerProcess.h"
#include "support/TestCa.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace pellora::test {

namespace {

const char* const kEchoModule = "/usr/lib/nginx/modules/ngx_http_echo_module.so";

}  // namespace

NginxServer::NginxServer() : NginxServer(Options()) {}

NginxServer::NginxServer(const Options& options) : folder_(std::make_unique<QTemporaryDir>()) {
    if (!folder_->isValid()) {
        throw std::runtime_error("nginx: no temporary folder");
    }
    dir_ = folder_->path().toStdString();
    root_ = dir_ + "/html";
    QDir().mkpath(QString::fromStdString(root_));
    // The parent of the client_body, proxy and other temp paths named in the configuration; nginx
    // creates only the last level itself.
    QDir().mkpath(QString::fromStdString(dir_ + "/tmp"));
    // The port may be taken between the pick and nginx's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start(options)) {
            return;
        }
    }
    throw std::runtime_error("nginx did not start:\n" + errorLog());
}

// Defined here because the header only forward-declares the member types. Members go in reverse
// order of declaration, so nginx is stopped before its folder is removed.
NginxServer::~NginxServer() = default;

bool NginxServer::start(const Options& options) {
    const std::string nginx = findProgram("nginx");
    // The first address has to exist and be IPv4, because the port helpers open AF_INET sockets.
    // Further addresses may be IPv6 and reuse the same port without being probed.
    port_ = pickFreePort(options.addresses.front());
    plainPort_ = options.plainHttp ? pickFreePort(options.addresses.front()) : 0;
    // Certificate and key fall back separately, so a test that brings its own has to set both for
    // them to match.
    const std::string cert = options.certFile.empty() ? TestCa::instance().certFile() : options.certFile;
    const std::string key = options.keyFile.empty() ? TestCa::instance().keyFile() : options.keyFile;

    const std::string conf = dir_ + "/nginx.conf";
    // Truncated because a retry writes the file again with new ports.
    std::ofstream out(conf, std::ios::trunc);
    // nginx accepts load_module only ahead of the events block. Without the module file the server
    // still starts, as long as the directives passed in do not use it.
    if (access(kEchoModule, R_OK) == 0) {
        out << "load_module " << kEchoModule << ";\n";
    }
    // Every path points into the test's folder instead of nginx's built-in locations. A body size
    // of 0 turns the limit off. Since httpDirectives lands in the same block, repeating
    // keepalive_requests or client_max_body_size there makes nginx refuse the configuration as a
    // duplicate.
    out << "pid " << dir_ << "/nginx.pid;\n"
        << "error_log " << dir_ << "/error.log info;\n"
        << "events { worker_connections 512; }\n"
        << "http {\n"
        << "  log_format peer '$remote_addr \"$request\" $status $body_bytes_sent $request_length "
           "$server_protocol';\n"
        << "  access_log " << dir_ << "/access.log peer;\n"
        << "  client_body_temp_path " << dir_ << "/tmp/body;\n"
        << "  proxy_temp_path " << dir_ << "/tmp/proxy;\n"
        << "  fastcgi_temp_path " << dir_ << "/tmp/fastcgi;\n"
        << "  uwsgi_temp_path " << dir_ << "/tmp/uwsgi;\n"
        << "  scgi_temp_path " << dir_ << "/tmp/scgi;\n"
        << "  default_type application/octet-stream;\n"
        << "  types { text/plain txt; application/json json; text/html html; }\n"
        << "  keepalive_requests 100000;\n"
        << "  client_max_body_size 0;\n"
        << options.httpDirectives << "\n"
        << "  server {\n";
    for (const auto& address : options.addresses) {
        // A colon marks IPv6, which needs brackets before the port: "::1" with port 8443 and
        // HTTP/2 gives "listen [::1]:8443 ssl http2;".
        const bool ipv6 = address.find(':') != std::string::npos;
        out << "    listen " << (ipv6 ? "[" + address + "]" : address) << ":" << port_
            << (options.http2 ? " ssl http2;\n" : " ssl;\n");
    }
    if (plainPort_ != 0) {
        out << "    listen " << options.addresses.front() << ":" << plainPort_ << ";\n";
    }
    out << "    ssl_certificate " << cert << ";\n"
        << "    ssl_certificate_key " << key << ";\n"
        << "    ssl_protocols TLSv1.2 TLSv1.3;\n"
        << "    root " << root_ << ";\n"
        << options.serverDirectives << "\n"
        << "  }\n"
        << "}\n";
    // Flushes the configuration to disk before nginx is started to read it.
    out.close();

    // One process: nothing switches users, so the server reads and writes the test's folder.
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{nginx, "-p", dir_, "-c", conf, "-g", "daemon off; master_process off;"},
        dir_ + "/stdout.log");
    if (process_->waitUntilListening(options.addresses.front(), port_) &&
        (plainPort_ == 0 || process_->waitUntilListening(options.addresses.front(), plainPort_))) {
        return true;
    }
    // Stops a server that came up only partly, so the next attempt starts with no process left
    // over.
    process_.reset();
    return false;
}

std::string NginxServer::file(const std::string& name) const {
    return root_ + "/" + name;
}

std::string NginxServer::url(const std::string& path, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port_) + path;
}

std::string NginxServer::plainUrl(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(plainPort_) + path;
}

std::string NginxServer::accessLog() const {
    return readTextFile(dir_ + "/access.log");
}

bool NginxServer::accessLogShows(const std::string& text, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Looks at least once, even with a timeout of 0.
    do {
        if (accessLog().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string NginxServer::errorLog() const {
    return readTextFile(dir_ + "/error.log") + readTextFile(dir_ + "/stdout.log");
}

}  // namespace pellora::test
