/*
 * Checks the helpers that turn a failure, a URL, a clock reading, a path or a flag into the text
 * of a usage event's field. The error-class tests depend on process-wide network state, so each of
 * them runs under a NetworkAliveScope that forces the answer and afterwards hands the question
 * back to the system. They throw real exceptions, or pass them by base reference, because the
 * expected text rests on the dynamic class and on what its virtual methods answer. The other tests
 * call the helpers directly and need no such set-up.
 */
#include "core/usage/InfoCollectFields.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform/NetworkAlive.h"
#include "core/transport/NimbException.h"

namespace pellora {
namespace {

// A kit exception that answers the four transport questions as told.
class FlaggedException : public NimbException {
public:
    // The arguments stand in the order in which they win, so a row such as (false, true, true,
    // true) expects the name of its first true one, connect_timeout.
    FlaggedException(bool connect, bool connectTimeout, bool socket, bool socketTimeout)
        : NimbException("flagged"),
          connect_(connect),
          connectTimeout_(connectTimeout),
          socket_(socket),
          socketTimeout_(socketTimeout) {}
    bool isConnectException() const override { return connect_; }
    bool isConnectTimeout() const override { return connectTimeout_; }
    bool isSocketException() const override { return socket_; }
    bool isSocketTimeout() const override { return socketTimeout_; }

private:
    bool connect_, connectTimeout_, socket_, socketTimeout_;
};

// Carries a result text but is of a class derived from the result exception.
class ConnectingResultException : public NimbResultException {
public:
    // An exact NimbResultException with this text would be named "quota". The case below expects
    // connect_exception instead, online and offline alike.
    ConnectingResultException() : NimbResultException("quota", "m", 400) {}
    bool isConnectException() const override { return true; }
};

// Forces the network answer for one scope. The destructor goes back to the system's answer, not to
// an earlier override, so in a nested pair the end of the inner scope would also end the outer
// one's effect.
class NetworkAliveScope {
public:
    explicit NetworkAliveScope(bool alive) {
        setNetworkAliveOverride(alive ? kNetworkAliveYes : kNetworkAliveNo);
    }
    ~NetworkAliveScope() { setNetworkAliveOverride(kNetworkAliveSystem); }
};

TEST(ErrorClass, NamesTheFailureInItsOrderOfPrecedence) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::string online;
        std::string offline;
    };
    using Http = NimbHttpException;
    // Where both columns agree, the result text or a transport question gave the name, and the
    // network does not matter. Where they differ, the online column is the dynamic class name with
    // its namespace, and "offline" replaces it without a network: an empty result text gives
    // pellora::NimbResultException or offline.
    const std::vector<Case> cases = {
        {"service result", [] { throw NimbResultException("userNotExist", "no such user", 403); },
         "userNotExist", "userNotExist"},
        {"a result's subclass is not exactly a result", [] { throw ConnectingResultException(); },
         "connect_exception", "connect_exception"},
        {"empty result", [] { throw NimbResultException("", "{}", 500); }, "pellora::NimbResultException",
         "offline"},
        {"markup with a code is not exactly a result",
         [] { throw NimbXmlException("NoSuchKey", "<Error/>", 404); }, "pellora::NimbXmlException",
         "offline"},
        {"html page", [] { throw NimbHtmlException("<html>", 502); }, "pellora::NimbHtmlException",
         "offline"},
        {"connect failure", [] { throw Http(Http::kConnectFailure, 7, 0, "refused"); }, "connect_exception",
         "connect_exception"},
        {"connect time-out", [] { throw Http(Http::kConnectTimeout, 28, 0, "t"); }, "connect_timeout",
         "connect_timeout"},
        {"socket failure", [] { throw Http(Http::kSocketFailure, 55, 0, "s"); }, "socket_exception",
         "socket_exception"},
        {"socket time-out", [] { throw Http(Http::kSocketTimeout, 28, 0, "t"); }, "socket_timeout",
         "socket_timeout"},
        {"receive failure", [] { throw Http(Http::kReceiveFailure, 56, 0, "r"); },
         "pellora::NimbHttpException", "offline"},
        {"plain kit exception", [] { throw NimbException("strategy failed"); }, "pellora::NimbException",
         "offline"},
        {"json answer", [] { throw NimbJsonException("<p>", 200); }, "pellora::NimbJsonException", "offline"},
        {"connect before the rest", [] { throw FlaggedException(true, true, true, true); },
         "connect_exception", "connect_exception"},
        {"connect time-out before socket", [] { throw FlaggedException(false, true, true, true); },
         "connect_timeout", "connect_timeout"},
        {"socket before socket time-out", [] { throw FlaggedException(false, false, true, true); },
         "socket_exception", "socket_exception"},
    };
    for (const bool alive : {true, false}) {
        NetworkAliveScope network(alive);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (alive ? ", online" : ", offline"));
            // Throwing lets one table hold exceptions of different classes. The catch is by
            // reference, since a catch by value would slice the object down to NimbException and
            // lose the class name that is being tested.
            try {
                c.raise();
                ADD_FAILURE() << "nothing thrown";
            } catch (const NimbException& e) {
                EXPECT_EQ(errorClass(e), alive ? c.online : c.offline);
                // Through the overload for any exception the answer is the same.
                EXPECT_EQ(errorClass(static_cast<const std::exception&>(e)), alive ? c.online : c.offline);
            }
        }
    }
}

TEST(ErrorClass, OtherExceptionsAreNamedByTheirClassWhileOnline) {
    {
        // The inner block ends this override before the offline one begins, because its destructor
        // resets the answer whatever was set last.
        NetworkAliveScope network(true);
        EXPECT_EQ(errorClass(std::runtime_error("x")), "std::runtime_error");
        EXPECT_EQ(errorClass(std::bad_alloc()), "std::bad_alloc");
    }
    NetworkAliveScope network(false);
    EXPECT_EQ(errorClass(std::runtime_error("x")), "offline");
}

TEST(ErrorDetail, IsTheMessageCutToItsFirstHundredCharacters) {
    struct Case {
        std::string message;
        std::string detail;
    };
    // Each of these characters takes three bytes in UTF-8, 450 in all, so a cut at 100 bytes would
    // fall inside the 34th.
    std::string chinese;
    for (int i = 0; i < 150; ++i) {
        chinese += "中";
    }
    // Lengths of 99, 100 and 101 surround the limit, and an empty message gives a fixed text
    // instead of an empty detail. In the last row the hundredth character is a three-byte one, so
    // the expected detail is 102 bytes long.
    const std::vector<Case> cases = {
        {"no such user", "no such user"},
        {std::string(99, 'a'), std::string(99, 'a')},
        {std::string(100, 'b'), std::string(100, 'b')},
        {std::string(101, 'c'), std::string(100, 'c')},
        {std::string(100, 'd') + std::string(50, 'e'), std::string(100, 'd')},
        {"", "fail detail is null !"},
        // Characters, not bytes: 150 three-byte characters keep 100 whole ones.
        {chinese, chinese.substr(0, 300)},
        {std::string(99, 'f') + "中文", std::string(99, 'f') + "中"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorDetail(NimbException(c.message)), c.detail) << c.message.size() << " bytes";
        EXPECT_EQ(errorDetail(std::runtime_error(c.message)), c.detail);
    }
}

TEST(UrlSchemeHost, KeepsOnlySchemeAndHost) {
    // The port goes together with path and query, while the letter case of scheme and host is
    // kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://upload.store.example/bucket/key?uploadId=7", "https://upload.store.example"},
        {"http://127.0.0.1:9000/a/b", "http://127.0.0.1"},
        {"HTTPS://Up.Example.COM:8443", "https://Up.Example.COM"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(urlSchemeHost(url), expected) << url;
    }
}

TEST(ElapsedMs, CountsWholeMillisecondsSinceTheReading) {
    // Moving the start 1500 ms into the past replaces a sleep. The upper bound leaves a slow
    // machine a whole minute.
    const int64_t start = clockReadingMs() - 1500;
    const int64_t elapsed = elapsedMs(start);
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 1500 + 60000);
    EXPECT_LE(elapsedMs(clockReadingMs()), 1000);
}

TEST(EventFields, PathsAreHashedAndSizesRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The blank and the non-ASCII characters make the hash depend on the exact UTF-8 bytes of the
    // path.
    const std::string path = folder.filePath("报告 1.docx").toStdString();
    {
        // The stream has to be closed by the end of this block, or its 1234 bytes might still be
        // buffered when the size is read.
        std::ofstream file(path, std::ios::binary);
        file << std::string(1234, 'x');
    }
    // The hash is taken over the text of the path, not over the content of the file.
    const std::string md5 = QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Md5)
                                .toHex()
                                .toStdString();
    EXPECT_EQ(pathField(path), md5);
    EXPECT_EQ(fileSizeField(path), "1234");
    // A file that is not there counts as size 0 and raises no error.
    EXPECT_EQ(fileSizeField(path + ".missing"), "0");
    EXPECT_EQ(flagField(true), "true");
    EXPECT_EQ(flagField(false), "false");
    EXPECT_EQ(proxyField("10.0.0.1:3128"), "true");
    EXPECT_EQ(proxyField(""), "false");
}

}  // namespace
}  // namespace pellora
