// The usage-event builders while events are switched off: a failure's fields (its class, code and
// masked detail) are not made at all, so a failure with a huge answer costs nothing here.
#include "core/usage/InfoCollectEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectFields.h"
#include "core/usage/InfoCollectSwitch.h"
#include "support/FakeNimbContext.h"
#include "support/LogCapture.h"

namespace pellora {
namespace {

// A failure that counts how often its texts, its code and its kind are read.
class CountedReads : public NimbException {
public:
    CountedReads() : NimbException("the store's answer", 500) {}
    const char* what() const noexcept override {
        ++reads;
        return NimbException::what();
    }
    int getCode() const override {
        ++reads;
        return NimbException::getCode();
    }
    const char* getResult() const override {
        ++reads;
        return NimbException::getResult();
    }
    bool isConnectException() const override {
        ++reads;
        return false;
    }
    mutable int reads = 0;
};

// Keeps the switch as it was.
class SendingScope {
public:
    explicit SendingScope(bool send) : before_(isInfoCollectSend()) { setInfoCollectSend(send); }
    ~SendingScope() { setInfoCollectSend(before_); }

private:
    bool before_;
};

TEST(EventBuildersTest, AFailureIsNotReadWhileEventsAreOff) {
    // Switched on, the events of this host are refused before anything is sent: no platform id.
    test::ContextScope host(std::make_shared<test::FakeNimbContext>());
    test::LogCapture log;
    const std::string path = "/tmp/pellora-not-there/report.docx";
    const int64_t start = clockReadingMs();
    const std::vector<std::pair<const char*, std::function<void(const CountedReads&)>>> builders = {
        {"login", [&](const CountedReads& e) { collectLoginFail(start, e); }},
        {"upload request", [&](const CountedReads& e) { collectUploadRequestFail(path, "", start, e); }},
        {"upload file",
         [&](const CountedReads& e) {
             collectUploadFileFail(path, "", start, "s3", false, e, "https://s.test/k");
         }},
        {"upload commit",
         [&](const CountedReads& e) {
             collectUploadCommitFail("sha1", "", start, "s3", true, false, "7", e);
         }},
        {"download request", [&](const CountedReads& e) { collectDownloadRequestFail(path, "", start, e); }},
        {"download file",
         [&](const CountedReads& e) {
             collectDownloadFileFail(path, "", start, "tq7", false, e, "https://s.test/o");
         }},
        {"write file", [&](const CountedReads& e) { collectWriteFileFail(path, e); }},
        {"read file", [&](const CountedReads& e) { collectReadFileFail(path, e); }},
        {"reader or writer", [&](const CountedReads& e) { collectReaderWriterThrowable("readFile", e); }},
    };
    for (const auto& [name, build] : builders) {
        SCOPED_TRACE(name);
        {
            SendingScope off(false);
            CountedReads failure;
            build(failure);
            EXPECT_EQ(failure.reads, 0);
        }
        {
            // The same builder reads it while events are on.
            SendingScope on(true);
            CountedReads failure;
            build(failure);
            EXPECT_GT(failure.reads, 0);
        }
    }
}

}  // namespace
}  // namespace pellora
