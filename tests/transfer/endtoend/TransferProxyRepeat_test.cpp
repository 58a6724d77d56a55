// The repeat of a transfer through the maker's HTTP proxies, end to end through the loaded kit: made
// only where it is allowed, and reporting the failure that led to it whatever ends the repeat.
// The stores and the proxy service's one address lie where nothing answers, so every transfer
// fails on the network the same way; what the kit asked the document service shows whether it
// tried again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "pellora/NimbProxy.h"
#include "support/ProxyServers.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

// A loopback port that refuses every connection: bound, never listening, and held so that nothing
// else takes it while the suite runs.
class RefusingPort {
public:
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no loopback port to refuse connections on");
        }
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_;
    int port_ = 0;
};

// The kit with the maker's HTTP proxy service, whose one address refuses connections, and the
// usage-event server.
class FileTransferProxyRepeat : public FileTransferUsageEvents {
protected:
    static void SetUpTestSuite() { startSuite(startRefusingPeers); }

    static void TearDownTestSuite() {
        FileTransferEndToEnd::TearDownTestSuite();
        delete refusing_;
        refusing_ = nullptr;
    }

    static void startRefusingPeers() {
        refusing_ = new RefusingPort();
        proxyAddress_ = refusing_->address();
        startUsageServer();
    }

    // Where the stores lie: nothing answers there.
    static std::string unreachable() { return "https://" + refusing_->address(); }

    // The stores of a failing transfer: an upload goes to "qn", a download comes from there.
    static void storesOutOfReach() {
        DoviStores s = stores("qn");
        s.qiniuUrl = unreachable();
        s.s3Url = unreachable();
        files_->setStores(s);
    }

    // A file the unreachable stores hold, under id.
    static void addUnreachableFile(const std::string& id, const std::string& store) {
        DoviStoredFile file;
        file.store = store;
        file.key = sha1HexOf(id);
        file.sha1 = sha1HexOf(id);
        file.size = 10;
        files_->addFile(id, file);
    }

    inline static RefusingPort* refusing_ = nullptr;
};

// The same with the document service named the drive server.
class FileTransferProxyRepeatOnTheDrive : public FileTransferProxyRepeat {
protected:
    static void SetUpTestSuite() {
        startSuite([] {
            documentsAreDrive_ = true;
            startRefusingPeers();
        });
    }
};

// The attempts of the events that came: "direct" or "proxy" per upload_request_success, by its
// proxy field.
std::vector<std::string> attempts(const std::vector<TransferEvent>& events) {
    std::vector<std::string> out;
    for (const TransferEvent& event : events) {
        if (event.name == "public_pellora_upload_request_success" && event.fields.size() > 1) {
            out.push_back(event.fields[1] == "true" ? "proxy" : "direct");
        }
    }
    return out;
}

// An answer to an upload request that sends the bytes to "qn" at url.
std::string qiniuUpload(const std::string& url) {
    return std::string("{\"exist\":false,\"uploadinfo\":{\"store\":\"qn\",\"token\":\"") + kQiNiuToken +
           "\",\"upload_url\":\"" + url + "\",\"expires\":4102444800}}";
}

// A failure text without the time libcurl says the connection attempt took, which differs from
// one attempt to the next.
std::string withoutElapsedTime(const std::string& text) {
    static const std::regex elapsed("after [0-9]+ ms");
    return std::regex_replace(text, elapsed, "after some ms");
}

// How the repeat through the proxy fails after the direct upload failed on the network.
struct RepeatRow {
    const char* name;
    int unreadableAnswers;  // upload requests of the repeat answered with a body that does not parse
    std::vector<std::string> attempts;
};

TEST_F(FileTransferProxyRepeat, TheRepeatEndsWithTheFirstFailureWhateverEndsIt) {
    const RepeatRow rows[] = {
        {"the network fails there too", 0, {"direct", "direct", "proxy", "proxy"}},
        // Not the network: the next store is tried through the proxy, and fails on the network.
        {"the first upload answer does not parse", 1, {"direct", "direct", "proxy"}},
        {"no upload answer parses", 2, {"direct", "direct"}},
    };
    storesOutOfReach();
    const std::string source = local("repeated");
    writeBinaryFile(source, fileContent(8 * kKiB, 600));
    std::string first;
    for (const RepeatRow& row : rows) {
        SCOPED_TRACE(row.name);
        documents_->clearRequests();
        if (row.unreadableAnswers > 0) {
            // Both direct requests are answered as usual.
            for (int i = 0; i < 2; ++i) {
                documents_->queueFault("POST", "/api/files/upload/univ_request",
                                       StandInFault::answerWith(200, qiniuUpload(unreachable())));
            }
            for (int i = 0; i < row.unreadableAnswers; ++i) {
                documents_->queueFault("POST", "/api/files/upload/univ_request",
                                       StandInFault::answerWith(200, "{}"));
            }
        }
        const size_t from = transferEvents().size();
        auto up = std::make_shared<UploadCallback<FileInfo>>();
        const std::string outcome = uploadV1(source, "7601", up);
        EXPECT_EQ(documents_->pendingFaults(), 0u);
        // The direct failure, the same in every row.
        EXPECT_EQ(outcome.rfind("failed 0 : ", 0), 0u) << outcome;
        if (first.empty()) {
            first = outcome;
        }
        EXPECT_EQ(withoutElapsedTime(outcome), withoutElapsedTime(first));
        EXPECT_TRUE(received("/api/roamingfiles").empty());
        const std::vector<TransferEvent> events = eventsOfTransfer(from);
        EXPECT_EQ(attempts(events), row.attempts);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().name, "public_pellora_write_file_fail");
    }
}

struct AllowedRow {
    const char* name;
    bool ownProxy;  // the host set a proxy of its own
    bool upload;
    size_t requests;  // upload or download requests the document service received
};

TEST_F(FileTransferProxyRepeat, ATransferIsRepeatedThroughTheProxiesOnlyWithoutAProxyOfTheHosts) {
    const AllowedRow rows[] = {
        {"a download, repeated", false, false, 2},
        {"an upload (two requested stores), repeated", false, true, 4},
        {"a download with the host's own proxy, not repeated", true, false, 1},
        {"an upload with the host's own proxy, not repeated", true, true, 2},
    };
    storesOutOfReach();
    addUnreachableFile("7610", "qn");
    const std::string source = local("allowed");
    writeBinaryFile(source, fileContent(8 * kKiB, 610));
    for (const AllowedRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The host's proxy forwards everything; only the stores are out of reach through it too.
        std::unique_ptr<HttpProxyServer> own;
        if (row.ownProxy) {
            own = std::make_unique<HttpProxyServer>();
            NimbProxy proxy;
            proxy.type = 1;
            proxy.host = "127.0.0.1";
            proxy.port = own->port();
            module_->getConfig()->setProxy(proxy);
        }
        documents_->clearRequests();
        std::string outcome;
        if (row.upload) {
            auto up = std::make_shared<UploadCallback<FileInfo>>();
            outcome = uploadV1(source, "7611", up);
        } else {
            auto down = std::make_shared<DownloadCallback>();
            outcome = downloadV1("7610", local("allowed-target"), down);
        }
        module_->getConfig()->setProxy(NimbProxy());
        EXPECT_EQ(outcome.rfind("failed 0 : ", 0), 0u) << outcome;
        EXPECT_EQ(received(row.upload ? "/api/files/upload/univ_request" : "/download").size(), row.requests);
        if (own) {
            // The host's proxy carried the requests.
            EXPECT_NE(own->log().find("CONNECT 127.0.0.1:" + std::to_string(documents_->port())),
                      std::string::npos)
                << own->log();
        }
    }
}

TEST_F(FileTransferProxyRepeatOnTheDrive, ADownloadFromTheDriveIsNotRepeatedThroughTheProxies) {
    storesOutOfReach();
    addUnreachableFile("7620", "s3");
    for (const bool v3 : {false, true}) {
        SCOPED_TRACE(v3 ? "V3" : "V1");
        documents_->clearRequests();
        auto down = std::make_shared<DownloadCallback>();
        const std::string target = local(v3 ? "drive-v3" : "drive-v1");
        const std::string outcome = v3 ? downloadV3("7620", target, down) : downloadV1("7620", target, down);
        EXPECT_EQ(outcome.rfind("failed 0 : ", 0), 0u) << outcome;
        EXPECT_EQ(received("/download").size(), 1u);
        EXPECT_FALSE(pathExists(target));
    }
}

}  // namespace
}  // namespace pellora::test
