// The repeat of a transfer through the maker's HTTP proxies, whatever the repeat ends with: the
// host hears the failure that led to it, and the usage-event server the event of that failure.
// The readers and writers run as they are; only their attempts are made up, the direct one failing
// on the network and each one through a proxy as the row says.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform/NetworkAlive.h"
#include "core/transport/NimbException.h"
#include "core/usage/peer/UsagePeer.h"
#include "pellora/FileInfo.h"
#include "support/TestDeployment.h"
#include "transfer/FileReaderBase.h"
#include "transfer/FileWriterBase.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::UsagePeer;

const char* const kDirectFailure = "the store refused the connection";

// One attempt of a transfer: direct (proxy null) or through a proxy address.
using Attempt = std::function<int(const std::string* proxy)>;

class MadeUpWriter : public FileWriterBase<FileInfo> {
public:
    MadeUpWriter(const std::string& path, Attempt attempt)
        : FileWriterBase<FileInfo>(Session(), "", "0", "notes.txt", "", path, nullptr, false),
          attempt_(std::move(attempt)) {}

    bool write(FileInfo&, const std::string&, const std::string* proxy) override {
        return attempt_(proxy) == 1;
    }

private:
    Attempt attempt_;
};

class MadeUpReader : public FileReaderBase {
public:
    MadeUpReader(const std::string& path, Attempt attempt)
        : FileReaderBase(Session(), path, nullptr), attempt_(std::move(attempt)) {}

    int read(const std::string* proxy) override { return attempt_(proxy); }

private:
    Attempt attempt_;
};

// What each attempt through a proxy throws, and how many there are: a retryable failure goes on
// to the next proxy address, a kit failure to the next requested store of an upload.
struct RepeatRow {
    const char* name;
    std::function<void()> fail;
    int uploadAttempts;
    int downloadAttempts;
};

class ProxyRepeatTest : public test::TransferPeerTest {
protected:
    void SetUp() override {
        setNetworkAliveOverride(kNetworkAliveYes);
        // The usage-event server as the sender knows it, and two addresses of the proxy service.
        deploy({{"usage/server", peer_.service().url()},
                {"hosts/http_proxy_service", "proxy.pellora.test"},
                {"lists/proxies", "127.0.0.1:3128,127.0.0.2:3128"}});
        peer_.clear();
    }
    void TearDown() override { setNetworkAliveOverride(kNetworkAliveSystem); }

    UsagePeer& peer_ = UsagePeer::instance();
};

TEST_F(ProxyRepeatTest, TheHostHearsTheFailureThatLedToTheRepeatWhateverEndsIt) {
    const RepeatRow rows[] = {
        {"the network fails through every proxy",
         [] {
             throw NimbHttpException(NimbHttpException::kConnectFailure, CURLE_COULDNT_CONNECT, 0,
                                     "no proxy");
         },
         4, 2},
        {"a failure of the kit that is not the network's",
         [] { throw NimbException("unknown storage type!"); }, 2, 1},
        {"an error that is not the kit's own", [] { throw std::runtime_error("json is not a array."); }, 1,
         1},
    };
    const std::string path = source("up.bin", "eleven byte");
    for (const bool upload : {true, false}) {
        for (const RepeatRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (upload ? ", upload" : ", download"));
            int direct = 0;
            int throughProxy = 0;
            const Attempt attempt = [&](const std::string* proxy) -> int {
                if (proxy == nullptr) {
                    ++direct;
                    throw NimbHttpException(NimbHttpException::kConnectFailure, CURLE_COULDNT_CONNECT, 0,
                                            kDirectFailure);
                }
                ++throughProxy;
                row.fail();
                return 1;
            };
            const size_t before = peer_.eventCount();
            try {
                if (upload) {
                    MadeUpWriter(path, attempt).writeFile();
                } else {
                    MadeUpReader(path, attempt).readFile();
                }
                ADD_FAILURE() << "the transfer succeeded";
            } catch (const NimbHttpException& e) {
                EXPECT_STREQ(e.what(), kDirectFailure);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the host heard " << e.what();
            }
            // Both requested stores of an upload are tried directly.
            EXPECT_EQ(direct, upload ? 2 : 1);
            EXPECT_EQ(throughProxy, upload ? row.uploadAttempts : row.downloadAttempts);
            ASSERT_TRUE(peer_.waitForEvents(before + 1));
            const test::UsageEvent event = peer_.events().back();
            EXPECT_EQ(event.event,
                      upload ? "public_pellora_write_file_fail" : "public_pellora_read_file_fail");
            EXPECT_EQ(event.fields, (std::vector<std::string>{test::md5HexOf(path), "connect_exception"}));
        }
    }
}

}  // namespace
}  // namespace pellora
