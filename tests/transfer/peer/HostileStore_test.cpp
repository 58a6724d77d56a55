// The back-ends against stores that misbehave on purpose: bodies without an end, content other
// than the service or the store named, answers that fail before their first byte, error answers
// that echo credentials, and files whose bytes would take hours to read.
#include <QDir>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/transport/NimbException.h"
#include "core/util/LocalPath.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/TQ7UploadAuthInfo.h"
#include "support/HostilePeers.h"
#include "support/NginxServer.h"
#include "support/OpenSslRc4.h"
#include "support/S3rverPeer.h"
#include "support/StandInService.h"
#include "transfer/FileBlockHashes.h"
#include "transfer/RVApi.h"
#include "transfer/S3Api.h"
#include "transfer/Tq7Api.h"
#include "transfer/peer/RangedBackends.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::fileContent;
using test::md5HexOf;
using test::NginxServer;
using test::pathExists;
using test::readBinaryFile;
using test::S3rverPeer;
using test::sha1HexOf;
using test::StandInAnswer;
using test::StandInFault;
using test::StandInService;
using test::writeBinaryFile;

using Backend = test::DownloadBackend;
using test::kRangedBackends;

const Backend kS3Backend = {"s3", "S3 DownLoad Fail.",
                            [](const std::string& url, const std::string& target, const std::string&,
                               IProcessCallback* progress) { S3Api().download(url, target, progress); }};

class HostileStoreTest : public test::TransferPeerTest {
protected:
    void SetUp() override { deploy(); }

    // The failure a call throws; "" when it returns.
    template <typename Call>
    static std::string failureOf(const Call& call) {
        try {
            call();
        } catch (const NimbException& error) {
            return error.getMessage();
        }
        return "";
    }
};

// The part file a ranged download keeps for the target; 0 bytes when there is none.
long long partFileSize(const std::string& target, const std::string& sha1) {
    return static_cast<long long>(readBinaryFile(target + ".dl/" + sha1 + ".sha1").size());
}

TEST_F(HostileStoreTest, ABodyWithoutAnEndNeverReachesThePartFile) {
    std::vector<Backend> backends(std::begin(kRangedBackends), std::end(kRangedBackends));
    backends.push_back(kS3Backend);
    struct Body {
        const char* name;
        long long announced;  // the Content-Length beside the chunks; -1 for none
    };
    const Body bodies[] = {{"no length", -1}, {"a length far short of the body", 65000}};
    const std::string sha1 = sha1HexOf("any");
    for (const Body& body : bodies) {
        for (const Backend& backend : backends) {
            SCOPED_TRACE(std::string(body.name) + ", " + backend.name);
            // Far more than the socket buffers hold, so that a client that reads on is seen.
            test::ChunkedBodyServer::Options options;
            options.limit = 64LL * 1024 * 1024;
            options.announcedLength = body.announced;
            test::ChunkedBodyServer store(options);
            const std::string target = local(std::string("endless-") + backend.name);
            writeBinaryFile(target, "older");

            EXPECT_EQ(failureOf([&] { backend.download(store.url("/object"), target, sha1, nullptr); }),
                      backend.failure);
            long long sent = 0;
            bool clientLeft = false;
            ASSERT_TRUE(store.waitForAnswer(std::chrono::minutes(1), sent, clientLeft));
            // The kit hung up once the body went past the length named, or at its first byte.
            EXPECT_TRUE(clientLeft) << sent << " bytes sent";
            const std::string kept = readBinaryFile(target);
            EXPECT_TRUE(kept == "older") << kept.size() << " bytes in the target";
            // A ranged download keeps what came within the length for the next try.
            EXPECT_LE(partFileSize(target, sha1), std::max(body.announced, 0LL));
            QDir(QString::fromStdString(target + ".dl")).removeRecursively();
        }
    }
}

// Stores with a download of a body that, whole, is 65,000 'z' bytes: S3 without an MD5 to check
// it by, the ranged stores with the whole body's SHA-1, RV with one block of that size.
struct CountedStore {
    const char* name;
    const char* failure;
    bool keepsPart;       // a body cut short leaves its bytes for the next try
    std::string content;  // what the target holds after the whole body
    std::function<void(const std::string& url, const std::string& target)> download;
};

constexpr long long kWholeBody = 65000;
constexpr char kRvKey[] = "00112233445566778899aabbccddeeff";

TEST_F(HostileStoreTest, ABodyOfAnotherLengthThanItsAnswerAnnouncedReplacesNothing) {
    const std::string whole(kWholeBody, 'z');
    std::vector<CountedStore> stores = {
        {"s3", "S3 DownLoad Fail.", false, whole,
         [](const std::string& url, const std::string& target) { S3Api().download(url, target, nullptr); }},
        // The block as the store keeps it is enciphered: the 'z' bytes it serves are deciphered.
        {"rv", "RV DownLoad Fail.", false, test::openSslRc4(kRvKey, whole),
         [&whole](const std::string& url, const std::string& target) {
             RVDownloadBlocksInfo plan;
             plan.secure_key = kRvKey;
             plan.sha1 = sha1HexOf(test::openSslRc4(kRvKey, whole));
             RVDownloadBlockInfo block;
             block.size = kWholeBody;
             block.urls = {url};
             plan.blocks.push_back(block);
             RVApi().downloadBlocks(plan, target, nullptr);
         }}};
    for (const Backend& backend : kRangedBackends) {
        stores.push_back({backend.name, backend.failure, true, whole,
                          [&whole, &backend](const std::string& url, const std::string& target) {
                              backend.download(url, target, sha1HexOf(whole), nullptr);
                          }});
    }
    struct Row {
        const char* name;
        long long carried;     // chunked body bytes
        long long announced;   // the Content-Length beside the chunks; -1 for none
        std::string detail;    // after the store's failure; "" for the store's failure alone
        std::string rvDetail;  // RV takes a body without a length: the block's size bounds it
        bool replaces;
    };
    const std::string half = " The answer announced 65000 bytes and carried 32500.";
    const std::string none = " The answer announced 65000 bytes and carried 0.";
    const Row rows[] = {
        {"half of what it announced", kWholeBody / 2, kWholeBody, half, half, false},
        {"nothing of what it announced", 0, kWholeBody, none, none, false},
        {"the whole body where it announced none", kWholeBody, 0, "", "", false},
        // The byte past the announced length is refused as it comes, which ends the exchange: how
        // many more would have come is never read.
        {"one byte more than it announced", kWholeBody + 1, kWholeBody, "", "", false},
        {"no body and no length", 0, -1, " The answer announced no length.",
         " A block of 65000 bytes came with 0", false},
        {"exactly what it announced", kWholeBody, kWholeBody, "", "", true},
    };
    for (const Row& row : rows) {
        for (const CountedStore& store : stores) {
            SCOPED_TRACE(std::string(row.name) + ", " + store.name);
            test::ChunkedBodyServer::Options options;
            options.limit = row.carried;
            options.announcedLength = row.announced;
            test::ChunkedBodyServer server(options);
            const std::string target = local(std::string("counted-") + store.name);
            writeBinaryFile(target, "older");

            const std::string failure = failureOf([&] { store.download(server.url("/object"), target); });

            const std::string& detail = std::string(store.name) == "rv" ? row.rvDetail : row.detail;
            EXPECT_EQ(failure, row.replaces ? std::string() : store.failure + detail);
            EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(row.replaces ? store.content : "older"));
            const bool partKept = store.keepsPart && !row.replaces && row.carried > 0 && row.announced > 0;
            EXPECT_EQ(pathExists(target + ".dl"), partKept);
            QDir(QString::fromStdString(target + ".dl")).removeRecursively();
        }
    }
}

// The body of a short block is cut at that block's size: a store that serves it on and on is
// hung up on at once, not after as many bytes as the largest block holds.
TEST_F(HostileStoreTest, AShortRvBlockServedOnAndOnIsCutAtItsOwnSize) {
    test::ChunkedBodyServer::Options options;
    // More than the block, less than the largest block: a body that ends where a client that
    // reads up to the largest block size would take it whole.
    options.limit = 3LL * 1024 * 1024;
    test::ChunkedBodyServer server(options);
    RVDownloadBlocksInfo plan;
    plan.secure_key = kRvKey;
    plan.sha1 = sha1HexOf("the short block");
    RVDownloadBlockInfo block;
    block.size = 1000;
    block.urls = {server.url("/block0")};
    plan.blocks.push_back(block);
    const std::string target = local("short-block");
    writeBinaryFile(target, "older");

    EXPECT_EQ(failureOf([&] { RVApi().downloadBlocks(plan, target, nullptr); }), "RV DownLoad Fail.");
    EXPECT_EQ(readBinaryFile(target), "older");
    EXPECT_FALSE(pathExists(target + ".dl"));
}

// What an S3-style store serves for /object, and what the download expects of it.
struct Md5Row {
    const char* name;
    std::string served;
    std::string etag;  // the ETag header's value; "" for none
    std::string md5;   // what the service names
    bool truncated;    // the body ends early with a clean close
    bool replaces;     // the content replaces the target
};

TEST_F(HostileStoreTest, AnS3DownloadIsCheckedAgainstTheMd5TheServiceOrTheStoreNames) {
    const std::string bytes = fileContent(300 * 1024, 61);
    const std::string other = fileContent(300 * 1024, 62);
    const std::string md5 = md5HexOf(bytes);
    std::string upper = md5;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const Md5Row rows[] = {
        {"the service's MD5 matches", bytes, "", md5, false, true},
        {"the service's MD5 in upper case matches", bytes, "", upper, false, true},
        {"other bytes than the service's MD5", other, "", md5, false, false},
        {"the service's MD5 goes before the store's", bytes, "\"" + md5HexOf(other) + "\"", md5, false, true},
        {"without the service's MD5, the store's MD5 ETag matches", bytes, "\"" + md5 + "\"", "", false,
         true},
        {"other bytes than the store's MD5 ETag", other, "\"" + md5 + "\"", "", false, false},
        {"a service MD5 that is none leaves the store's", other, "\"" + md5 + "\"", "not-an-md5", false,
         false},
        {"a body cut short by a clean close", bytes, "", md5, true, false},
        {"neither names an MD5 (a multipart ETag): unchecked", other, "\"" + md5 + "-2\"", "", false, true},
    };
    StandInService store;
    const Md5Row* serving = nullptr;
    store.route(
        "GET", "/object",
        [&serving](const test::RecordedRequest&) {
            StandInAnswer answer = StandInAnswer::text(200, serving->served, "application/octet-stream");
            if (!serving->etag.empty()) {
                answer.headers.emplace_back("ETag", serving->etag);
            }
            return answer;
        },
        StandInService::Auth::Unsigned);
    for (const Md5Row& row : rows) {
        SCOPED_TRACE(row.name);
        serving = &row;
        if (row.truncated) {
            store.queueFault(StandInFault::truncateAfter(1000));
        }
        const std::string target = local("checked");
        writeBinaryFile(target, "older");

        const std::string failure =
            failureOf([&] { S3Api().download(store.url() + "/object", target, nullptr, row.md5); });

        if (row.replaces) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure, "");
        }
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(row.replaces ? row.served : "older"));
        if (!row.replaces && !row.truncated) {
            EXPECT_EQ(failure, "file md5 mismatch after download file!");
        }
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

// An object encrypted with a KMS key or the customer's own key has a 32-digit ETag that is no MD5
// of its content; only an ETag the answer leaves as the MD5 is compared.
TEST_F(HostileStoreTest, TheETagOfAnEncryptedObjectIsNotTakenForItsMd5) {
    const std::string bytes = fileContent(120 * 1024, 64);
    const std::string notItsMd5 = md5HexOf("the object key's ciphertext");
    struct Row {
        const char* name;
        test::HeaderList headers;
        std::string md5;  // what the service names
        bool replaces;
    };
    const Row rows[] = {
        {"a KMS key", {{"x-amz-server-side-encryption", "aws:kms"}}, "", true},
        {"a KMS key, dual-layer", {{"x-amz-server-side-encryption", "aws:kms:dsse"}}, "", true},
        {"a KMS key, the name in another case", {{"X-Amz-Server-Side-Encryption", "aws:kms"}}, "", true},
        {"the customer's key",
         {{"x-amz-server-side-encryption-customer-algorithm", "AES256"},
          {"x-amz-server-side-encryption-customer-key-MD5", "ZjBhZDNhZGYxZTJlNjM4Mw=="}},
         "",
         true},
        // The store's own key leaves the ETag the MD5.
        {"the store's key", {{"x-amz-server-side-encryption", "AES256"}}, "", false},
        {"no encryption", {}, "", false},
        // The service's MD5 is checked whatever the store says.
        {"a KMS key, and the service names an MD5 of other bytes",
         {{"x-amz-server-side-encryption", "aws:kms"}},
         md5HexOf("other bytes"),
         false},
    };
    StandInService store;
    const Row* serving = nullptr;
    store.route(
        "GET", "/object",
        [&](const test::RecordedRequest&) {
            StandInAnswer answer = StandInAnswer::text(200, bytes, "application/octet-stream");
            answer.headers = serving->headers;
            answer.headers.emplace_back("ETag", "\"" + notItsMd5 + "\"");
            return answer;
        },
        StandInService::Auth::Unsigned);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serving = &row;
        const std::string target = local("encrypted");
        writeBinaryFile(target, "older");

        const std::string failure =
            failureOf([&] { S3Api().download(store.url() + "/object", target, nullptr, row.md5); });

        EXPECT_EQ(failure, row.replaces ? "" : "file md5 mismatch after download file!");
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(row.replaces ? bytes : "older"));
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

TEST_F(HostileStoreTest, AnS3DownloadWithASha1ReplacesTheTargetOnlyWithThatContent) {
    const std::string bytes = fileContent(200 * 1024, 63);
    std::string upper = sha1HexOf(bytes);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    struct Row {
        const char* name;
        std::string sha1;
        bool replaces;
    };
    const Row rows[] = {
        {"its SHA-1", sha1HexOf(bytes), true},        {"its SHA-1 in upper case", upper, true},
        {"another SHA-1", sha1HexOf("other"), false}, {"an empty SHA-1", "", false},
        {"no SHA-1 at all", "not a digest", false},
    };
    StandInService store;
    store.route(
        "GET", "/object",
        [&bytes](const test::RecordedRequest&) {
            return StandInAnswer::text(200, bytes, "application/octet-stream");
        },
        StandInService::Auth::Unsigned);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string target = local("sha1-checked");
        writeBinaryFile(target, "older");
        const std::string failure =
            failureOf([&] { S3Api().downloadWithSha1(store.url() + "/object", target, nullptr, row.sha1); });
        EXPECT_EQ(failure, row.replaces ? "" : "file sha1 mismatch after download file!");
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(row.replaces ? bytes : "older"));
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

TEST_F(HostileStoreTest, ARangedDownloadThatFailsBeforeItsFirstByteLeavesNothingBesideTheTarget) {
    NginxServer::Options options;
    options.serverDirectives =
        "location = /moved { return 302 /nothing-here; }\n"
        "location = /broken { return 500; }\n";
    NginxServer server(options);
    const std::string sha1 = sha1HexOf("the object");
    for (const Backend& backend : kRangedBackends) {
        for (const char* path : {"/moved", "/broken", "/nothing-here"}) {
            SCOPED_TRACE(std::string(backend.name) + " " + path);
            const std::string target = local("never-started");
            writeBinaryFile(target, "older");
            EXPECT_EQ(failureOf([&] { backend.download(server.url(path), target, sha1, nullptr); }),
                      backend.failure);
            EXPECT_EQ(readBinaryFile(target), "older");
            EXPECT_FALSE(pathExists(target + ".dl"));
        }
    }
}

// Error answers of a TQ7 store that echo what the request carried; none of it reaches the failure.
struct EchoRow {
    const char* name;
    int status;
    std::string body;
    std::string contentType;
};

TEST_F(HostileStoreTest, AStoresErrorAnswerReachesTheCallerWithoutTheCredentialsItEchoes) {
    constexpr char kAuthorization[] = "TQ7 tq7-access:c2lnbmF0dXJlLW9mLXRoZS1wdXQ=";
    constexpr char kSigned[] = "Expires=1700000000&Signature=c2lnbmVkLXF1ZXJ5";
    const EchoRow rows[] = {
        {"an XML error with what was signed", 403,
         std::string("<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code><Message>Access denied</Message>"
                     "<Authorization>") +
             kAuthorization + "</Authorization><Resource>/tq7-bucket/obj?" + kSigned + "</Resource></Error>",
         "application/xml"},
        {"a JSON error with what was signed", 403,
         std::string("{\"code\":\"AccessDenied\",\"msg\":\"denied /tq7-bucket/obj?") + kSigned +
             "\",\"authorization\":\"" + kAuthorization + "\"}",
         "application/json"},
        {"an answer that is no JSON", 502, std::string("upstream refused /tq7-bucket/obj?") + kSigned,
         "text/plain"},
    };
    StandInService store;
    const EchoRow* answering = nullptr;
    store.route(
        "PUT", "/tq7-bucket/obj",
        [&answering](const test::RecordedRequest&) {
            return StandInAnswer::text(answering->status, answering->body, answering->contentType);
        },
        StandInService::Auth::Unsigned);
    for (const EchoRow& row : rows) {
        SCOPED_TRACE(row.name);
        answering = &row;
        TQ7UploadAuthInfo info;
        info.upload_url = store.url() + "/tq7-bucket/obj?" + kSigned;
        info.authorization = kAuthorization;
        info.date = "Tue, 05 Mar 2024 09:07:03 GMT";
        info.content_type = "application/octet-stream";
        try {
            Tq7Api().upload(info, LocalPath(source("up.bin", "document")), nullptr);
            FAIL() << "the upload succeeded";
        } catch (const NimbException& error) {
            const std::string texts = error.getMessage() + " " + error.getResult();
            EXPECT_EQ(texts.find("c2lnbmF0dXJl"), std::string::npos) << texts;
            EXPECT_EQ(texts.find("c2lnbmVkLXF1ZXJ5"), std::string::npos) << texts;
            EXPECT_EQ(texts.find("1700000000"), std::string::npos) << texts;
            EXPECT_EQ(error.getCode(), row.status);
        }
    }
}

TEST_F(HostileStoreTest, AnS3StoresRefusalReachesTheCallerWithoutTheSecurityToken) {
    // The token travels in the string to sign, which s3rver sends back as text and as hex bytes.
    constexpr char kToken[] = "FQoGZXIvYXdzEJr//////////wEaDPtoken+with/odd=chars";
    S3rverPeer store({"pellora-bucket"});
    deploy({{"storage/s3_endpoint", store.endpoint()}, {"storage/s3_addresses", "127.0.0.1"}});
    S3UploadAuthInfo info;
    info.accesskey = S3rverPeer::kAccessKey;
    info.secretkey = "not-the-secret";
    info.sessiontoken = kToken;
    info.bucket = "pellora-bucket";
    info.key = "refused.bin";
    try {
        S3Api().upload(info, LocalPath(source("up.bin", "document")), nullptr);
        FAIL() << "the upload succeeded";
    } catch (const NimbException& error) {
        EXPECT_STREQ(error.getResult(), "SignatureDoesNotMatch");
        EXPECT_EQ(error.getCode(), 403);
        EXPECT_EQ(error.getMessage().find("FQoGZXIvYXdz"), std::string::npos) << error.getMessage();
        EXPECT_EQ(error.getMessage().find("46 51 6f 47"), std::string::npos) << error.getMessage();
        EXPECT_NE(error.getMessage().find("SignatureDoesNotMatch"), std::string::npos) << error.getMessage();
    }
}

// Each loop over a file's bytes asks for a cancel every MiB: over a terabyte it would take hours
// otherwise. Each call gets half a minute, room for a slow machine.
TEST_F(HostileStoreTest, LoopsOverAFilesBytesStopAtACancel) {
    test::HugeFile huge(local("huge.bin"));
    if (!huge.made()) {
        GTEST_SKIP() << "the file system keeps no sparse terabyte file";
    }
    test::ContactWitness store;
    deploy({{"storage/s3_endpoint", "s3.pellora.test:" + std::to_string(store.port())},
            {"storage/s3_addresses", "127.0.0.1"}});
    test::RecordingProgress cancelled;
    cancelled.cancel();
    constexpr std::chrono::seconds kLimit(30);

    std::string failure;
    EXPECT_TRUE(test::endsWithin(kLimit, huge, [&] {
        failure = failureOf([&] {
            S3UploadAuthInfo info;
            info.bucket = "pellora-bucket";
            info.key = "huge.bin";
            S3Api().upload(info, LocalPath(huge.path()), &cancelled);
        });
    })) << "the MD5 of the upload went on after the cancel";
    EXPECT_EQ(failure, "cancel");
    EXPECT_TRUE(test::endsWithin(kLimit, huge, [&] {
        failure = failureOf([&] { FileBlockHashes::compute(huge.path(), &cancelled); });
    })) << "the block hashes went on after the cancel";
    EXPECT_EQ(failure, "cancel");

    // A part file left by an earlier download is hashed again before the download goes on.
    const std::string target = local("resumed");
    const std::string sha1 = sha1HexOf("the object");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target + ".dl")));
    test::HugeFile part(target + ".dl/" + sha1 + ".sha1");
    ASSERT_TRUE(part.made());
    EXPECT_TRUE(test::endsWithin(kLimit, part, [&] {
        failure = failureOf([&] {
            Tq7Api().download("https://127.0.0.1:" + std::to_string(store.port()) + "/o", target, sha1,
                              &cancelled);
        });
    })) << "the hash of the part file went on after the cancel";
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(pathExists(target));
    EXPECT_FALSE(store.contacted());
}

}  // namespace
}  // namespace pellora
