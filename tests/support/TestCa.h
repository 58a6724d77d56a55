#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTemporaryDir;

namespace pellora::test {

// A throw-away CA and a server certificate, made with OpenSSL at test time in a temp folder (no key
// is committed anywhere).
class TestCa {
public:
    // Made once per process.
    static const TestCa& instance();

    // CA certificate, PEM.
    const std::string& caFile() const { return caFile_; }
    // Server certificate for DNS localhost, *.pellora.test, pellora.test and IP 127.0.0.1,
    // 127.0.0.2 ... 127.0.0.9 and ::1.
    const std::string& certFile() const { return certFile_; }
    const std::string& keyFile() const { return keyFile_; }

    // Another server certificate of the same CA for other names (for example one that does not
    // name the host): certificate file and key file.
    std::pair<std::string, std::string> issue(const std::vector<std::string>& dnsNames,
                                              const std::vector<std::string>& ips) const;

    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;
    ~TestCa();

private:
    TestCa();
    struct Keys;

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Keys> keys_;
    std::string caFile_;
    std::string certFile_;
    std::string keyFile_;
};

}  // namespace pellora::test
