// Every exchange speaks http or https only: a URL in any other scheme, as a hostile service could
// name it, fails before anything reaches a local file or a local port.
#include "core/transport/CurlHandlePool.h"
#include "core/transport/CurlTransfer.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "support/HostilePeers.h"
#include "support/TestDeployment.h"
#include "support/TransferFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <strings.h>

#include <string>

namespace pellora {
namespace {

using test::readBinaryFile;
using test::writeBinaryFile;

class ProtocolRuleTest : public ::testing::Test {
protected:
    ~ProtocolRuleTest() override { clearCurlHandlePool(); }

    std::string local(const std::string& name) const { return folder_.path().toStdString() + "/" + name; }

    QTemporaryDir folder_;
    test::TestDeployment deployment_;
};

// The three ways a request carries its URL: a GET into memory, a PUT of a file, a POST of bytes.
enum class Send { Get, PutFile, PostBytes };

void perform(const std::string& url, Send send, const std::string& sourceFile) {
    Request request("t");
    request.setUrl(url);
    switch (send) {
        case Send::Get:
            request.setGet();
            break;
        case Send::PutFile:
            request.setPut(RequestBody("text/plain", sourceFile, RequestBody::kFile));
            break;
        case Send::PostBytes:
            request.setPost(RequestBody("text/plain", std::string("SET pwned 1\r\n"), RequestBody::kBytes));
            break;
    }
    request.perform();
}

TEST_F(ProtocolRuleTest, AUrlInAnotherSchemeFailsBeforeAnythingIsSent) {
    const std::string named = local("named.txt");
    const std::string source = local("document.txt");
    writeBinaryFile(source, "the uploaded document");
    const char* const schemes[] = {"file",    "gopher", "ftp",  "dict",  "ldap",  "scp",   "sftp", "smb",
                                   "smtp",    "telnet", "tftp", "imap",  "pop3",  "rtsp",  "mqtt", "ftps",
                                   "gophers", "ldaps",  "smbs", "smtps", "imaps", "pop3s", "FILE", "Gopher"};
    for (const char* scheme : schemes) {
        for (const Send send : {Send::Get, Send::PutFile, Send::PostBytes}) {
            SCOPED_TRACE(std::string(scheme) + " " + std::to_string(static_cast<int>(send)));
            test::ContactWitness witness;
            writeBinaryFile(named, "kept as it is");
            const bool onDisk = strcasecmp(scheme, "file") == 0;
            const std::string url = onDisk ? std::string(scheme) + "://" + named
                                           : std::string(scheme) +
                                                 "://127.0.0.1:" + std::to_string(witness.port()) +
                                                 "/_SET%20pwned%201";
            try {
                perform(url, send, source);
                ADD_FAILURE() << "the exchange went ahead";
            } catch (const NimbHttpException& error) {
                ADD_FAILURE() << "taken for a network failure: " << error.getMessage();
            } catch (const NimbException& error) {
                EXPECT_NE(error.getMessage().find("rotocol"), std::string::npos) << error.getMessage();
            }
            EXPECT_FALSE(witness.contacted());
            EXPECT_EQ(readBinaryFile(named), "kept as it is");
        }
    }
}

// An address without a scheme is read as libcurl reads it: a host name that begins like another
// protocol's server makes the address that protocol's. The kit's own check refuses it, with its own
// message, before libcurl is handed it.
TEST_F(ProtocolRuleTest, AnAddressWithoutASchemeThatLibcurlTakesForAnotherProtocolIsRefused) {
    const std::string source = local("document.txt");
    writeBinaryFile(source, "the uploaded document");
    for (const char* scheme : {"ftp", "dict", "ldap", "imap", "pop3", "smtp"}) {
        for (const Send send : {Send::Get, Send::PutFile, Send::PostBytes}) {
            SCOPED_TRACE(std::string(scheme) + " " + std::to_string(static_cast<int>(send)));
            test::ContactWitness witness;
            // libcurl answers *.localhost with the loopback address itself.
            const std::string url =
                std::string(scheme) + ".localhost:" + std::to_string(witness.port()) + "/_SET%20pwned%201";
            try {
                perform(url, send, source);
                ADD_FAILURE() << "the exchange went ahead";
            } catch (const NimbException& error) {
                EXPECT_EQ(error.getMessage(), "Protocol \"" + std::string(scheme) +
                                                  "\" not allowed: only http and https are spoken");
            }
            EXPECT_FALSE(witness.contacted());
        }
    }
}

// Beneath the request's own refusal, libcurl is told the same: a transfer handed such a URL
// directly fails before it connects.
TEST_F(ProtocolRuleTest, TheTransferItselfSpeaksNoOtherProtocol) {
    for (const char* scheme : {"gopher", "dict", "telnet", "ftp", "smtp", "tftp"}) {
        SCOPED_TRACE(scheme);
        test::ContactWitness witness;
        CurlTransfer transfer;
        transfer.setUrl(std::string(scheme) + "://127.0.0.1:" + std::to_string(witness.port()) + "/x");
        transfer.setMethod(CurlTransfer::kMethodGet);
        // Only a transfer that went ahead would wait for the silent witness; it must not hang.
        transfer.setTimeouts(5, 5);
        HttpResponse response;
        EXPECT_EQ(transfer.performPooled(response, false), CURLE_UNSUPPORTED_PROTOCOL);
        EXPECT_FALSE(witness.contacted());
    }
}

}  // namespace
}  // namespace pellora
