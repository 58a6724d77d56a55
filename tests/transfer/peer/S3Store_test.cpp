// The S3 back-end against s3rver: virtual-host uploads signed by the kit, checked by the store;
// the signature cross-checked with botocore's signer.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <chrono>
#include <string>
#include <vector>

#include "core/crypto/Base64.h"
#include "core/crypto/HmacSha1.h"
#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/LogSettings.h"
#include "core/logging/ReqResDumper.h"
#include "core/logging/TaskLog.h"
#include "core/transport/NimbException.h"
#include "core/util/LocalPath.h"
#include "pellora/S3UploadAuthInfo.h"
#include "support/ByteFaultRelay.h"
#include "support/LogCapture.h"
#include "support/S3rverPeer.h"
#include "transfer/S3Api.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::ByteFaultRelay;
using test::fileContent;
using test::kMiB;
using test::md5HexOf;
using test::readBinaryFile;
using test::S3rverPeer;
using test::sha1HexOf;

// The bucket becomes part of the host name, so it must be usable as one. SetUp has s3rver create
// it, and the uploads go into it.
constexpr const char* kBucket = "pellora-bucket";
// The '/', '+' and '=' must pass through the header and the string to sign unchanged. The log test
// searches for the first characters of this token, so the two have to change together.
constexpr const char* kToken = "FQoGZXIvYXdzEJr//////////wEaDPtoken+with/odd=chars";

class S3StoreTest : public test::TransferPeerTest {
protected:
    void SetUp() override {
        // The store comes first, because deploy() needs the endpoint it listens on.
        store_ = std::make_unique<S3rverPeer>(std::vector<std::string>{kBucket});
        // The bucket's host name is pinned to loopback by the kit itself.
        deploy({{"storage/s3_endpoint", store_->endpoint()}, {"storage/s3_addresses", "127.0.0.1"}});
    }

    // The default secret is the one the store knows. A test passes another to have the signature
    // refused, while the access key stays valid.
    S3UploadAuthInfo auth(const std::string& key, const std::string& secret = S3rverPeer::kSecretKey) const {
        S3UploadAuthInfo info;
        info.accesskey = S3rverPeer::kAccessKey;
        info.secretkey = secret;
        info.sessiontoken = kToken;
        info.bucket = kBucket;
        // Uploads with this value succeed, so the kit does not take 0 for an expired credential.
        info.expires = 0;
        info.key = key;
        return info;
    }

    std::unique_ptr<S3rverPeer> store_;
};

TEST_F(S3StoreTest, UploadsArriveWholeUnderTheBucketsHostName) {
    const long long sizes[] = {0, 1, 4 * kMiB, 4 * kMiB + 1, 20 * kMiB};
    for (const long long size : sizes) {
        SCOPED_TRACE(size);
        const std::string bytes = fileContent(static_cast<size_t>(size), static_cast<unsigned>(size));
        // A key of its own for each size, so an object left by an earlier round cannot stand in
        // for a missing one.
        const std::string key = "uploads/" + std::to_string(size) + "/file.bin";
        test::RecordingProgress progress;

        const std::string etag = S3Api().upload(auth(key), LocalPath(source("up.bin", bytes)), &progress);

        // s3rver checked the signature over Content-MD5 and Date; its ETag is the MD5 of what it
        // stored, which is the MD5 the request announced.
        EXPECT_EQ(etag, md5HexOf(bytes));
        EXPECT_EQ(sha1HexOf(store_->storedObject(kBucket, key, bytes.size())), sha1HexOf(bytes));
        EXPECT_TRUE(progress.neverFalls());
    }
    // 20 * 1024 * 1024 is 20971520, the last size. The check also shows how s3rver words a stored
    // object; the cancel and stall tests below look for the absence of that wording.
    EXPECT_NE(store_->log().find("Stored object \"uploads/20971520/file.bin\""), std::string::npos)
        << store_->log();
}

TEST_F(S3StoreTest, ARefusedSignatureFailsAndStoresNothing) {
    const std::string bytes = fileContent(1000);
    try {
        // The access key is known and the secret is not, so the store can work out a signature of
        // its own and find that it differs.
        S3Api().upload(auth("refused.bin", "not-the-secret"), LocalPath(source("up.bin", bytes)), nullptr);
        FAIL() << "the upload succeeded";
    } catch (const NimbXmlException& error) {
        // The code from the store's XML error arrives as the result text, and the HTTP status as
        // the code. An exception of another type is not caught here and fails the test.
        EXPECT_STREQ(error.getResult(), "SignatureDoesNotMatch");
        EXPECT_EQ(error.getCode(), 403);
    }
    EXPECT_FALSE(test::pathExists(store_->objectFile(kBucket, "refused.bin")));
}

TEST_F(S3StoreTest, ABucketThatIsNoHostNameNeverLeaves) {
    // As part of a host name, '/' and '?' would end it, '@' would turn the bucket into user
    // information and ':' would start a port. Upper case, a leading hyphen and an empty name are
    // refused too.
    for (const char* bucket : {"evil.test/x?", "a@b", "UPPER", "-lead", "", "x:1"}) {
        SCOPED_TRACE(bucket);
        S3UploadAuthInfo info = auth("k");
        info.bucket = bucket;
        EXPECT_THROW(S3Api().upload(info, LocalPath(source("up.bin", "x")), nullptr), NimbException);
    }
    EXPECT_EQ(store_->log().find("PUT"), std::string::npos) << store_->log();
}

TEST_F(S3StoreTest, AnUnreadableFileFailsBeforeAnyRequest) {
    // The path is not written beforehand. The request announces the MD5 of the content, so the
    // file has to be read before anything can be sent.
    EXPECT_THROW(S3Api().upload(auth("k"), LocalPath(local("missing.bin")), nullptr), NimbException);
    EXPECT_EQ(store_->log().find("PUT"), std::string::npos) << store_->log();
}

TEST_F(S3StoreTest, ACancelStopsTheUploadWithinAProgressStep) {
    const std::string bytes = fileContent(static_cast<size_t>(20 * kMiB));
    // Cancels at half of the 20 MiB, far enough from the end that the upload cannot complete
    // first.
    test::RecordingProgress progress(10.0 * kMiB);
    EXPECT_THROW(S3Api().upload(auth("cancelled.bin"), LocalPath(source("up.bin", bytes)), &progress),
                 NimbException);
    EXPECT_EQ(progress.reportsAfterCancel(), 0u);
    EXPECT_LT(progress.lastDone(), 20.0 * kMiB);
    // s3rver keeps what arrived of an aborted PUT, but never as a stored object.
    EXPECT_EQ(store_->log().find("Stored object \"cancelled.bin\""), std::string::npos) << store_->log();
    EXPECT_NE(sha1HexOf(readBinaryFile(store_->objectFile(kBucket, "cancelled.bin"))), sha1HexOf(bytes));
}

// A store that stops reading the body fails the upload within the transport's low-speed window, not
// at the three-hour total time-out; the next upload sends the whole file again.
TEST_F(S3StoreTest, AStalledUploadFailsWithinTheLowSpeedWindowAndTheNextOneStoresTheFile) {
    ByteFaultRelay relay("127.0.0.1", store_->port());
    // Deploys again with the relay's port. The host stays under the store's service domain,
    // because s3rver reads the bucket from the host name.
    deploy({{"storage/s3_endpoint",
             std::string("s3.") + S3rverPeer::kServiceDomain + ":" + std::to_string(relay.port())},
            {"storage/s3_addresses", "127.0.0.1"},
            {"transport/low_speed_bytes", "1"},
            {"transport/low_speed_seconds", "1"}});
    ByteFaultRelay::Fault stall =
        ByteFaultRelay::Fault::stallAfterBytes(ByteFaultRelay::Direction::ToServer, kMiB);
    // Far longer than the one-second window, so a stall that did not run out proves that the kit
    // ended the exchange.
    stall.maxStall = std::chrono::seconds(60);
    // A single fault: the first upload meets it, and the second one below passes through the same
    // relay.
    relay.queueFault(stall);
    const std::string bytes = fileContent(static_cast<size_t>(20 * kMiB), 41);
    const std::string path = source("up.bin", bytes);

    test::RecordingProgress progress;
    try {
        S3Api().upload(auth("stalled.bin"), LocalPath(path), &progress);
        FAIL() << "the stalled upload succeeded";
    } catch (const NimbException& error) {
        EXPECT_TRUE(error.isSocketTimeout()) << error.getMessage();
    }
    // The kit gave up on its own (a time-out, not the relay's reset) while the store still stalled.
    EXPECT_FALSE(relay.anyStallRanOut());
    // The stalled store read nothing more: the kit could not hand over the whole file.
    EXPECT_LT(progress.lastDone(), 20.0 * kMiB);
    // 1 MiB passes before the stall, and the rest is allowance. A hidden second try would have met
    // no fault and carried the whole 20 MiB, so the bound also shows that the kit did not resend
    // by itself.
    EXPECT_LT(relay.bytesRelayed(ByteFaultRelay::Direction::ToServer), 2 * kMiB);
    EXPECT_EQ(store_->log().find("Stored object \"stalled.bin\""), std::string::npos) << store_->log();

    // Uses the same key and file as the stalled try, so whatever that one left behind must not get
    // in the way.
    EXPECT_EQ(S3Api().upload(auth("stalled.bin"), LocalPath(path), nullptr), md5HexOf(bytes));
    EXPECT_EQ(sha1HexOf(store_->storedObject(kBucket, "stalled.bin", bytes.size())), sha1HexOf(bytes));
}

TEST_F(S3StoreTest, AFailedUploadsLogShowsNoCredential) {
    setLogThreshold(0);
    installDefaultDumpHandler();
    test::LogCapture log;
    beginTaskLog(700, "task_upload", false);
    // The wrong secret makes the store refuse the request, so a complete exchange with its
    // credential headers goes into the failure dump.
    EXPECT_THROW(S3Api().upload(auth("k", "wrong"), LocalPath(source("up.bin", "x")), nullptr),
                 NimbException);
    endTaskLog();
    ASSERT_TRUE(log.sync());
    setDumpHandler(nullptr);
    setLogThreshold(1);

    const std::string block = log.blockContaining("-->task [700]");
    // These two asserts come first, because a block without the failed upload would pass the
    // checks for absent text.
    ASSERT_NE(block.find("from[S3Api::upload]"), std::string::npos) << block;
    ASSERT_NE(block.find("-FAIL-"), std::string::npos) << block;
    EXPECT_EQ(block.find("FQoGZXIvYXdz"), std::string::npos) << block;
    // The header's name is logged with '#' in place of the token, which shows that the value was
    // masked and not that the header was missing.
    EXPECT_NE(block.find("x-amz-security-token:#"), std::string::npos) << block;
    // An Authorization value has the form "AWS access:signature", so this text would give away a
    // signature written in the clear.
    EXPECT_EQ(block.find("AWS S3RVER:"), std::string::npos) << block;
}

// The kit's string to sign and signature against botocore's HmacV1Auth, run by Debian's Python.
TEST(S3SignatureReferenceTest, MatchesBotocoresSigner) {
    struct Case {
        std::string method, md5, type, date, token, bucket, key, access, secret;
    };
    // The second case has a token with '/', '+' and '=' and a key that is already percent-encoded
    // and must be signed as it stands. The third has no MD5, whose line must stay in the string to
    // sign as an empty one, and a bucket with a dot.
    const std::vector<Case> cases = {
        {"PUT", "1B2M2Y8AsgTpgAmY7PhCfg==", "text/plain", "Tue, 05 Mar 2024 09:07:03 GMT", "tok", "b1", "k",
         "AK", "SK"},
        {"PUT", "XUFAKrxLKna5cZ2REBfFkg==", "text/plain", "Sun, 06 Nov 1994 08:49:37 GMT",
         "FQoGZXIvYXdzEJr//////////wEaD+/=", "pellora-bucket", "uploads/2024/a%20b%E6%96%87.txt",
         "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
        {"PUT", "", "text/plain", "Thu, 01 Jan 1970 00:00:00 GMT", "t", "my.bucket-1", "a/b/c", "id", "s"},
    };
    // The cases go to one Python run as an array, and the answers are matched by position, so the
    // script has to keep their order.
    QJsonArray input;
    for (const Case& c : cases) {
        QJsonObject object;
        object["method"] = QString::fromStdString(c.method);
        object["md5"] = QString::fromStdString(c.md5);
        object["type"] = QString::fromStdString(c.type);
        object["date"] = QString::fromStdString(c.date);
        object["token"] = QString::fromStdString(c.token);
        object["bucket"] = QString::fromStdString(c.bucket);
        // For the script alone: stringToSign takes no endpoint.
        object["endpoint"] = "s3.example.test";
        object["key"] = QString::fromStdString(c.key);
        object["access"] = QString::fromStdString(c.access);
        object["secret"] = QString::fromStdString(c.secret);
        input.append(object);
    }
    QProcess python;
    // The script's path is built from the source directory, so the test does not depend on the
    // directory it is started in.
    python.start("/usr/bin/python3", {QString::fromStdString(std::string(PELLORA_SOURCE_DIR) +
                                                             "/tests/transfer/peer/s3_v2_reference.py")});
    ASSERT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(input).toJson());
    // Ends the script's input. A script that reads to the end of its input would otherwise wait
    // until the 60 seconds below run out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray output = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // Asserted before the loop, which reads output at the index of each case.
    ASSERT_EQ(output.size(), static_cast<qsizetype>(cases.size()));

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        const QJsonObject reference = output[static_cast<qsizetype>(i)].toObject();
        const std::string toSign =
            S3Api::stringToSign(c.method, c.md5, c.type, c.date, c.token, c.bucket, c.key);
        // The string is compared before the signature: if both checks fail the layout is wrong, if
        // just the second fails the HMAC or its encoding is.
        EXPECT_EQ(toSign, reference["string_to_sign"].toString().toStdString());
        // HMAC-SHA1 gives 20 bytes, which Base64 turns into 28 characters ending in one '='.
        EXPECT_EQ("AWS " + c.access + ":" + base64Encode(hmacSha1(c.secret, toSign)),
                  reference["authorization"].toString().toStdString());
    }
}

}  // namespace
}  // namespace pellora
