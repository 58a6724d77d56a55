// File transfer end to end when the document service and the stores are hostile or broken:
// addresses in other schemes, files that are no files, content other than the service named,
// refusals that echo credentials in any form, and a file whose hash would take hours.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "core/logging/LoggedText.h"
#include "support/HostilePeers.h"
#include "support/PeerProcess.h"
#include "support/TestCa.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

// Tells when a file is first read (not opened or looked at): inotify's IN_ACCESS.
class ReadWatch {
public:
    explicit ReadWatch(const std::string& path)
        : fd_(inotify_init1(IN_CLOEXEC)), watch_(inotify_add_watch(fd_, path.c_str(), IN_ACCESS)) {}
    ~ReadWatch() { ::close(fd_); }
    // Waits up to a minute, room for a slow machine.
    bool waitForRead() const {
        pollfd entry{fd_, POLLIN, 0};
        return watch_ >= 0 && ::poll(&entry, 1, 60000) == 1;
    }

private:
    int fd_;
    int watch_;
};

class HostileServiceEndToEnd : public FileTransferEndToEnd {
protected:
    // The document requests with that method whose path holds part.
    static size_t requestsTo(const std::string& method, const std::string& part) {
        size_t count = 0;
        for (const std::string& line : received(part)) {
            count += line.rfind(method + " ", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // Every upload request leads to a single TQ7 PUT to url.
    static DoviStores tq7UploadsTo(const std::string& url) {
        DoviStores s = stores("tq7");
        s.uploadChoice = {{"bigtq7_tq7", "tq7"}, {"qn", "tq7"}};
        s.tq7Sign = [url](const std::string&, const std::string& key, const std::string& type) {
            TQ7UploadAuthInfo info = signer_->singlePut(key, type);
            info.upload_url = url;
            return putAuth(info);
        };
        return s;
    }

    static std::string upload(bool v3, const std::string& path) {
        if (v3) {
            return uploadV3(path, std::make_shared<UploadCallback<FileInfoV3>>());
        }
        return uploadV1(path, "7300", std::make_shared<UploadCallback<FileInfo>>());
    }

    static std::string download(bool v3, const std::string& id, const std::string& path) {
        const auto callback = std::make_shared<DownloadCallback>();
        return v3 ? downloadV3(id, path, callback) : downloadV1(id, path, callback);
    }
};

TEST_F(HostileServiceEndToEnd, AStoreAddressInAnotherSchemeReachesNoFileAndNoPort) {
    const std::string source = local("document.docx");
    writeBinaryFile(source, fileContent(20 * kKiB, 71));
    const std::string precious = "export PATH=$HOME/bin:$PATH\n";
    const std::string key = sha1HexOf(precious);
    unsigned seed = 0;
    for (const char* scheme : {"file", "gopher", "ftp"}) {
        for (const bool isUpload : {true, false}) {
            for (const bool v3 : {false, true}) {
                SCOPED_TRACE(std::string(scheme) + (v3 ? " V3 " : " V1 ") +
                             (isUpload ? "upload" : "download"));
                documents_->clearRequests();
                ContactWitness witness;
                // A file: address names a file of the user's; the others a local port.
                const std::string home = local("home-" + std::to_string(++seed));
                const std::string base =
                    std::string(scheme) == "file"
                        ? "file://" + home
                        : std::string(scheme) + "://127.0.0.1:" + std::to_string(witness.port());
                const std::string named = home + "/" + kTq7Bucket + "/" + key;
                QDir().mkpath(QString::fromStdString(home + "/" + kTq7Bucket));
                writeBinaryFile(named, precious);
                const std::string target = local("target-" + std::to_string(seed));

                std::string outcome;
                if (isUpload) {
                    files_->setStores(tq7UploadsTo(base + "/" + kTq7Bucket + "/" + key));
                    outcome = upload(v3, source);
                    EXPECT_EQ(requestsTo("PUT", "/api/roamingfiles"), 0u);
                    EXPECT_EQ(requestsTo("POST", "/api/v3/groups/"), 0u);
                } else {
                    DoviStores s = stores("tq7");
                    s.tq7Url = base;
                    files_->setStores(s);
                    DoviStoredFile stored;
                    stored.store = "tq7";
                    stored.key = key;
                    stored.sha1 = key;
                    stored.size = static_cast<long long>(precious.size());
                    const std::string id = std::to_string(7400 + seed);
                    files_->addFile(id, stored);
                    outcome = download(v3, id, target);
                    EXPECT_FALSE(pathExists(target));
                    EXPECT_FALSE(pathExists(target + ".dl"));
                }
                EXPECT_EQ(outcome.rfind("failed 0 : Protocol \"" + std::string(scheme) + "\"", 0), 0u)
                    << outcome;
                EXPECT_EQ(sha1HexOf(readBinaryFile(named)), key) << "the named file changed";
                EXPECT_FALSE(witness.contacted());
            }
        }
    }
}

TEST_F(HostileServiceEndToEnd, AnUploadOfAFifoOrADeviceFailsBeforeAnythingIsSent) {
    const std::string fifo = local("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string toZero = local("to-zero");
    ASSERT_EQ(::symlink("/dev/zero", toZero.c_str()), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), toZero}) {
        for (const bool v3 : {false, true}) {
            SCOPED_TRACE(path + (v3 ? " V3" : " V1"));
            documents_->clearRequests();
            EXPECT_EQ(upload(v3, path), "failed 0 : cannot read the file to upload: " + path);
            EXPECT_EQ(documents_->requestCount(), 0u);
        }
    }
}

// The SHA-1 of a terabyte would take hours: a cancel, or the kit's release, stops it. A hash that
// goes on fails the test once its wait is over, and the file is then emptied so that the hash, and
// the suite after it, end.
TEST_F(HostileServiceEndToEnd, ACancelStopsTheHashOfAHugeFile) {
    HugeFile huge(local("huge-cancelled"));
    if (!huge.made()) {
        GTEST_SKIP() << "the file system keeps no sparse terabyte file";
    }
    const ReadWatch watch(huge.path());
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    fileFacade_->uploadRoamingFile(*session_, "", "0", "huge.bin", "7500", "", huge.path(), up);
    ASSERT_TRUE(watch.waitForRead());
    EXPECT_TRUE(up->cancelProcess());
    EXPECT_EQ(up->outcome.wait(), "failed 0 cancel: cancel");
    EXPECT_EQ(documents_->requestCount(), 0u);
}

TEST_F(HostileServiceEndToEnd, ReleasingTheKitStopsTheHashOfAHugeFile) {
    if (ranInProcessOfItsOwn()) {
        return;
    }
    HugeFile huge(local("huge-released"));
    if (!huge.made()) {
        GTEST_SKIP() << "the file system keeps no sparse terabyte file";
    }
    const ReadWatch watch(huge.path());
    auto up = std::make_shared<UploadCallback<FileInfoV3>>();
    fileFacade_->uploadCloudFileV3(*session_, kGroup, "0", "huge.bin", "", huge.path(), {}, up, {}, {}, "",
                                   false);
    ASSERT_TRUE(watch.waitForRead());
    // The release waits for the upload pool: it returns only once the hash has stopped.
    bool released = false;
    EXPECT_TRUE(endsWithin(std::chrono::seconds(30), huge, [&] { released = module_->release(); }))
        << "the release waited for the hash of the whole file";
    EXPECT_TRUE(released);
    EXPECT_EQ(up->outcome.wait(), "failed 0 cancel: cancel");
    EXPECT_EQ(documents_->requestCount(), 0u);
}

TEST_F(HostileServiceEndToEnd, OnlyContentTheServiceNamedReplacesTheTarget) {
    const std::string bytes = fileContent(100 * kKiB, 72);
    const std::string other = fileContent(100 * kKiB, 73);
    // The S3-style store serves other bytes than the service describes.
    StandInService store;
    store.route(
        "GET", std::string("/") + kS3Bucket + "/*",
        [&other](const RecordedRequest&) {
            return StandInAnswer::text(200, other, "application/octet-stream");
        },
        StandInService::Auth::Unsigned);
    DoviStores s = stores("tq7");
    s.s3Url = store.url();
    files_->setStores(s);
    struct Row {
        const char* name;
        bool v3;
        std::string md5;
        std::string sha1;
        std::string failure;
    };
    const Row rows[] = {
        {"V1: the MD5 of other bytes", false, md5HexOf(bytes), sha1HexOf(bytes),
         "failed 0 : file md5 mismatch after download file!"},
        {"V3: an empty SHA-1", true, md5HexOf(other), "",
         "failed 0 : file sha1 mismatch after download file!"},
    };
    unsigned seed = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DoviStoredFile stored;
        stored.store = "s3";
        stored.key = "object-" + std::to_string(++seed);
        stored.sha1 = row.sha1;
        stored.md5 = row.md5;
        stored.size = static_cast<long long>(bytes.size());
        const std::string id = std::to_string(7600 + seed);
        files_->addFile(id, stored);
        const std::string target = local("checked-" + std::to_string(seed));
        writeBinaryFile(target, "the older copy");
        EXPECT_EQ(download(row.v3, id, target), row.failure);
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf("the older copy"));
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

TEST_F(HostileServiceEndToEnd, AStoresRefusalReachesTheHostWithoutTheCredentialsItEchoes) {
    // s3rver refuses the signature of a wrong secret and sends back the string it signed, security
    // token included, as text and as hex bytes.
    DoviStores s = stores("s3");
    s.s3SecretKey = "not-the-secret";
    s.s3SessionToken = "FQoGZXIvYXdzEJr//////////wEaDHhvc3RpbGUtdG9rZW4=";
    files_->setStores(s);
    const std::string source = local("refused.docx");
    writeBinaryFile(source, fileContent(10 * kKiB, 74));

    const std::string outcome = upload(false, source);
    EXPECT_EQ(outcome.rfind("failed 403 SignatureDoesNotMatch: ", 0), 0u) << outcome;
    EXPECT_EQ(outcome.find("FQoGZXIvYXdz"), std::string::npos) << outcome;
    EXPECT_EQ(outcome.find("46 51 6f 47"), std::string::npos) << outcome;
    EXPECT_EQ(requestsTo("PUT", "/api/roamingfiles"), 0u);
}

// What a request carried that a store may quote back, by the name it came under: the credential
// headers, the key id and the signature of a signed value ("SCHEME id:signature"), and the query
// values, as sent and decoded.
using Carried = std::vector<std::pair<std::string, std::string>>;

Carried carried(const RecordedRequest& request) {
    Carried out;
    for (const char* name : {"Authorization", "x-amz-security-token"}) {
        const std::string value = request.header(name);
        if (value.empty()) {
            continue;
        }
        out.emplace_back(name, value);
        const size_t blank = value.find(' ');
        const size_t colon = value.find(':', blank);
        if (blank != std::string::npos && colon != std::string::npos) {
            out.emplace_back("AWSAccessKeyId", value.substr(blank + 1, colon - blank - 1));
            out.emplace_back("SignatureProvided", value.substr(colon + 1));
        }
    }
    const std::string query = request.query();
    for (size_t at = 0; at < query.size();) {
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            const std::string name = pair.substr(0, equals);
            out.emplace_back(name, pair.substr(equals + 1));
            out.emplace_back(name, request.queryValue(name));
        }
        at = end + 1;
    }
    return out;
}

std::string joined(const Carried& carried, const std::string& separator) {
    std::string text;
    for (const auto& [name, value] : carried) {
        text += (text.empty() ? "" : separator) + value;
    }
    return text;
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The value with each character that is no letter or digit written by spell.
std::string spelled(const std::string& value, const std::function<std::string(unsigned char)>& spell) {
    std::string out;
    for (const char c : value) {
        out += isLetterOrDigit(c) ? std::string(1, c) : spell(static_cast<unsigned char>(c));
    }
    return out;
}

std::string hexByte(const char* prefix, unsigned char c, bool upper) {
    char digits[8];
    std::snprintf(digits, sizeof digits, upper ? "%s%02X" : "%s%02x", prefix, c);
    return digits;
}

// As a JSON encoder that escapes '/' writes it inside a string.
std::string jsonSlashed(const std::string& value) {
    return spelled(value, [](unsigned char c) {
        return std::strchr("/\\\"", c) != nullptr ? std::string("\\") + static_cast<char>(c)
                                                  : std::string(1, static_cast<char>(c));
    });
}

// Every character that is no letter or digit as "\u00XX" (or "\u00xx").
std::string unicodeEscaped(const std::string& value, bool upper) {
    return spelled(value, [upper](unsigned char c) { return hexByte("\\u00", c, upper); });
}

// Every character that is no letter or digit as "%XX" (or "%xx").
std::string percentEncoded(const std::string& value, bool upper) {
    return spelled(value, [upper](unsigned char c) { return hexByte("%", c, upper); });
}

// Where text shows a credential, as sent or as hex bytes, or eight characters in a row of one,
// as sent or with its characters that are no letters or digits escaped as JSON or URLs write them;
// "" where it shows none.
std::string shownCredential(const std::string& text, const std::vector<std::string>& credentials) {
    for (const std::string& credential : credentials) {
        if (text.find(spacedHexOf(credential)) != std::string::npos) {
            return credential + " as hex bytes";
        }
        for (const std::string& form : {credential, jsonSlashed(credential), unicodeEscaped(credential, true),
                                        unicodeEscaped(credential, false), percentEncoded(credential, true),
                                        percentEncoded(credential, false)}) {
            const size_t piece = std::min<size_t>(form.size(), 8);
            for (size_t i = 0; i + piece <= form.size(); ++i) {
                if (text.find(form.substr(i, piece)) != std::string::npos) {
                    return form.substr(i, piece) + " of " + form;
                }
            }
        }
    }
    return "";
}

// A refusal made of what the request carried.
struct EchoRow {
    const char* name;
    std::function<StandInAnswer(const Carried&)> answer;
};

// The same kit whose S3-style store is a stand-in that refuses every upload with a body the test
// makes of what the upload carried; the TQ7 and QiNiu uploads are sent to it too.
class EchoingStoreEndToEnd : public FileTransferEndToEnd {
protected:
    static constexpr char kKeyId[] = "AKPELLORAECHO0042";
    static constexpr char kSessionToken[] = "FQoGZXIvYXdzEJr/echo+token/wEaDGVjaG8=";
    // No eight letters or digits in a row: only an echo that hides every spelling of the other
    // characters passes.
    static constexpr char kTq7Authorization[] = "TQ7 tq7-echo-access:c2ln/bmF0+dXJl/LW9m+dGhl/cHV0=";
    static constexpr char kTq7SignedQuery[] = "Expires=1700000000&Signature=c2ln%2FbmVk%2BLXF1%2FZXJ5%2Bx";
    static constexpr char kQiNiuToken[] =
        "qn-echo-upload-token:c2ln/bmVk+:eyJz/Y29w+ZSI6/InBl+bGxv/cmEi+fQ==";

    static void SetUpTestSuite() {
        startSuite([] {
            // The bucket's host name below the endpoint is named by the certificate too.
            const auto [cert, key] =
                TestCa::instance().issue({"s3.pellora.test", "*.s3.pellora.test"}, {"127.0.0.1"});
            StandInService::Options options;
            options.certFile = cert;
            options.keyFile = key;
            echo_ = new StandInService(options);
            const auto refuse = [](const RecordedRequest& request) {
                std::lock_guard<std::mutex> guard(lock_);
                return answering_->answer(carried(request));
            };
            echo_->route("PUT", "/*", refuse, StandInService::Auth::Unsigned);
            echo_->route("POST", "/mkblk/*", refuse, StandInService::Auth::Unsigned);
            s3Endpoint_ = "s3.pellora.test:" + std::to_string(echo_->port());
        });
    }

    static void TearDownTestSuite() {
        FileTransferEndToEnd::TearDownTestSuite();
        delete echo_;
        echo_ = nullptr;
    }

    // Every upload goes to the echoing store as the named store.
    static DoviStores echoingStores(const std::string& store) {
        DoviStores s = stores(store);
        s.uploadChoice = {{"bigtq7_tq7", store}, {"qn", store}};
        s.s3AccessKey = kKeyId;
        s.s3SessionToken = kSessionToken;
        s.tq7Sign = [](const std::string&, const std::string& key, const std::string& type) {
            TQ7UploadAuthInfo info;
            info.upload_url = echo_->url() + "/" + key + "?" + kTq7SignedQuery;
            info.authorization = kTq7Authorization;
            info.bucket_name = kTq7Bucket;
            info.object_key = key;
            info.date = httpDateOfNow();
            info.content_type = type;
            return putAuth(info);
        };
        s.qiniuUrl = echo_->url();
        s.qiniuToken = kQiNiuToken;
        return s;
    }

    static void answerWith(const EchoRow& row) {
        std::lock_guard<std::mutex> guard(lock_);
        answering_ = &row;
    }

    // The values the echoing store received since the test began.
    static std::vector<std::string> receivedCredentials() {
        std::vector<std::string> values;
        for (const RecordedRequest& request : echo_->requests()) {
            for (const auto& [name, value] : carried(request)) {
                values.push_back(value);
            }
        }
        return values;
    }

    inline static StandInService* echo_ = nullptr;
    inline static std::mutex lock_;
    inline static const EchoRow* answering_ = nullptr;
};

StandInAnswer refusal(const std::string& body, const std::string& contentType) {
    return StandInAnswer::text(403, body, contentType);
}

// The block of the log whose task wrote text.
std::string taskBlockWith(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    if (at == std::string::npos) {
        return "";
    }
    const size_t found = log.rfind("-->task [", at);
    const size_t begin = found == std::string::npos ? 0 : found;
    const size_t end = log.find("<--task [", at);
    return log.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

using Spelling = std::function<std::string(const std::string&)>;

// A JSON refusal whose message repeats what was carried, each value in every spelling given, and
// lists the values once more.
StandInAnswer jsonEcho(const Carried& carried, const std::vector<Spelling>& spellings) {
    std::string message;
    std::string list;
    for (const auto& [name, value] : carried) {
        for (const Spelling& spell : spellings) {
            message += " " + spell(value);
            list += std::string(list.empty() ? "" : ",") + "\"" + spell(value) + "\"";
        }
    }
    return refusal(
        "{\"error\":\"AccessDenied\",\"message\":\"refused" + message + "\",\"echoed\":[" + list + "]}",
        "application/json");
}

TEST_F(EchoingStoreEndToEnd, NoCredentialAnUploadSentReachesTheHostOrTheLogWhateverFormTheRefusalHas) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const EchoRow rows[] = {
        {"JSON members named like the headers",
         [](const Carried& c) {
             std::string members;
             for (const auto& [name, value] : c) {
                 members += ",\"" + name + "\":\"" + value + "\"";
             }
             return refusal("{\"error\":\"AccessDenied\"" + members + "}", "application/json");
         }},
        {"XML after a byte-order mark",
         [xml](const Carried& c) {
             std::string elements;
             for (const auto& [name, value] : c) {
                 elements += "<" + name + ">" + value + "</" + name + ">";
             }
             return refusal("\xEF\xBB\xBF" + xml +
                                "<Error><Code>AccessDenied</Code><Message>refused</Message>" + elements +
                                "</Error>",
                            "application/xml");
         }},
        {"plain text", [](const Carried& c) { return refusal("refused: " + joined(c, "; "), "text/plain"); }},
        {"an XML message that repeats them",
         [xml](const Carried& c) {
             return refusal(xml + "<Error><Code>ExpiredToken</Code><Message>The request carried " +
                                joined(c, " and ") + ", which expired</Message></Error>",
                            "application/xml");
         }},
        {"the string to sign as hex bytes",
         [](const Carried& c) {
             return refusal("{\"error\":\"SignatureDoesNotMatch\",\"StringToSignBytes\":\"" +
                                spacedHexOf(joined(c, "\n")) + "\"}",
                            "application/json");
         }},
        {"a result that names them",
         [](const Carried& c) {
             return refusal("{\"result\":\"refused " + joined(c, " ") + "\",\"msg\":\"refused\"}",
                            "application/json");
         }},
        {"an XML code that names them",
         [xml](const Carried& c) {
             return refusal(
                 xml + "<Error><Code>" + joined(c, " ") + "</Code><Message>refused</Message></Error>",
                 "application/xml");
         }},
        // Under names that tell nothing, so that only the values can give them away.
        {"JSON whose encoder escapes '/'", [](const Carried& c) { return jsonEcho(c, {jsonSlashed}); }},
        {"JSON whose encoder escapes every other character, in upper and in lower case",
         [](const Carried& c) {
             return jsonEcho(c, {[](const std::string& value) { return unicodeEscaped(value, true); },
                                 [](const std::string& value) { return unicodeEscaped(value, false); }});
         }},
        {"JSON that escapes one character and leaves the next",
         [](const Carried& c) {
             return jsonEcho(c, {[](const std::string& value) {
                                 bool escape = false;
                                 return spelled(value, [&escape](unsigned char ch) {
                                     escape = !escape;
                                     return escape ? hexByte("\\u00", ch, false)
                                                   : jsonSlashed(std::string(1, ch));
                                 });
                             }});
         }},
        {"text that percent-encodes them, in upper and in lower case",
         [](const Carried& c) {
             std::string text = "refused:";
             for (const auto& [name, value] : c) {
                 text += " " + name + "=" + percentEncoded(value, true) + " " + percentEncoded(value, false);
             }
             return refusal(text, "text/plain");
         }},
        {"a long answer cut inside one of them",
         [](const Carried& c) {
             return refusal(
                 std::string(kStoreAnswerBytes - 9, 'x') + joined(c, " ") + std::string(4 << 20, 'y'),
                 "text/plain");
         }},
        // Last first: the cut ends a token, a signature or a query value, not the key id.
        {"a long answer cut inside one of them, percent-encoded in lower case",
         [](const Carried& c) {
             return refusal(std::string(kStoreAnswerBytes - 9, 'x') +
                                percentEncoded(joined(Carried(c.rbegin(), c.rend()), " "), false) +
                                std::string(4 << 20, 'y'),
                            "text/plain");
         }},
    };
    const std::string bytes = fileContent(10 * kKiB, 75);
    std::vector<std::string> sources;
    std::vector<std::string> sent;
    // Each upload's row and what it sent, to look for in its own block of the log.
    std::vector<std::pair<std::string, std::vector<std::string>>> uploads;
    for (const char* store : {"s3", "tq7", "qn"}) {
        files_->setStores(echoingStores(store));
        for (const EchoRow& row : rows) {
            SCOPED_TRACE(std::string(store) + ": " + row.name);
            answerWith(row);
            echo_->clearRequests();
            // A file of its own, whose path names the upload's block in the log.
            sources.push_back(local("echoed-" + std::to_string(sources.size()) + ".docx"));
            writeBinaryFile(sources.back(), bytes);
            auto up = std::make_shared<UploadCallback<FileInfo>>();
            const std::string outcome = uploadV1(sources.back(), std::to_string(7700 + sources.size()), up);

            const std::vector<std::string> credentials = receivedCredentials();
            ASSERT_FALSE(credentials.empty()) << "the store heard nothing: " << outcome;
            sent.insert(sent.end(), credentials.begin(), credentials.end());
            uploads.emplace_back(std::string(store) + ": " + row.name, credentials);
            EXPECT_EQ(outcome.rfind("failed 403 ", 0), 0u) << outcome.substr(0, 2000);
            EXPECT_EQ(shownCredential(outcome, credentials), "") << outcome.substr(0, 2000);
            // However long the answer, the host is handed its head.
            EXPECT_LT(outcome.size(), kStoreAnswerBytes + 1024);
        }
    }
    // Every failed upload's block has reached the log: the refusals are in it, the credentials not.
    const auto logged = [&] {
        const std::string log = dayLog();
        for (const std::string& source : sources) {
            if (log.find("[" + source + "]") == std::string::npos) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(waitForFolderChange(workFolder() + "/pelloralog", logged, 60000));
    const std::string log = dayLog();
    EXPECT_NE(log.find("SignatureDoesNotMatch"), std::string::npos);
    EXPECT_EQ(shownCredential(log, sent), "");
    for (size_t i = 0; i < uploads.size(); ++i) {
        const std::string block = taskBlockWith(log, "[" + sources[i] + "]");
        EXPECT_NE(block.find("res_body:-{"), std::string::npos) << uploads[i].first << "\n"
                                                                << block.substr(0, 2000);
        EXPECT_EQ(shownCredential(block, uploads[i].second), "") << uploads[i].first;
    }
}

}  // namespace
}  // namespace pellora::test
