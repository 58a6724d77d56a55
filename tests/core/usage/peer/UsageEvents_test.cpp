/*
 * Checks the kit's usage events from call to wire: how one event is packed into its query, which
 * name and fields each builder function sends, and how undelivered events are queued and resent.
 * The tests fire through the process-wide sender and read what UsagePeer decoded from the
 * requests. Because the sender, the peer and the collecting switch outlive a test, SetUp() resets
 * all three, and TearDown() turns collecting on again and checks that nothing unreadable arrived.
 * Sending runs in the background, so tests wait for a count of events before they compare.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config/NimbConfig.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "core/usage/peer/UsagePeer.h"
#include "pellora/NimbInfoCollectBase.h"
#include "pellora/NimbInfoCollectCallback.h"

namespace pellora {
namespace {

using namespace std::chrono_literals;
using test::UsageEvent;
using test::UsagePeer;
using Fields = std::vector<std::string>;

class UsageEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        NimbConfig::instance().setInfoCollectEnabled(true);
        // An event left in the queue by an earlier test would be resent after the first delivery
        // here and shift the counts, so the queue is emptied before the peer's record.
        NimbInfoCollectBean drained;
        while (sender_.takeCollect(drained)) {
        }
        peer_.clear();
    }
    void TearDown() override {
        NimbConfig::instance().setInfoCollectEnabled(true);
        // The peer keeps unreadable requests apart from events, so an extra broken one would
        // otherwise go unnoticed.
        EXPECT_EQ(peer_.malformed(), std::vector<std::string>());
    }

    // Fires and waits for the one event that this brings.
    UsageEvent eventOf(const std::function<void()>& fire) {
        // The target is the total after this event: with 3 recorded, it waits for 4 and returns
        // index 3. That holds only while nothing else is sending.
        const size_t count = peer_.eventCount() + 1;
        fire();
        if (!peer_.waitForEvents(count)) {
            ADD_FAILURE() << "no event arrived; queued " << sender_.collectCount() << ", malformed "
                          << peer_.malformed().size();
            return UsageEvent();
        }
        return peer_.events()[count - 1];
    }

    UsagePeer& peer_ = UsagePeer::instance();
    NimbInfoCollectBase& sender_ = NimbInfoCollectBase::instance();
};

TEST_F(UsageEventsTest, EventArrivesAsAnUnsignedGetWithItsPackedQuery) {
    const UsageEvent event = eventOf([&] { sender_.sendInfo("E", {"a", "~?~", "中"}); });
    EXPECT_EQ(event.request.method, "GET");
    EXPECT_EQ(event.request.path(), "/jovv6internet/infos.ads");
    EXPECT_FALSE(event.request.hasHeader("Authorization"));
    EXPECT_EQ(event.identity, (Fields{"device-0042", "pc-suite", "11.2.0"}));
    EXPECT_EQ(event.event, "E");
    EXPECT_EQ(event.fields, (Fields{"a", "~?~", "中"}));

    // This text's base64 holds '+' and '/', which must not reach the server as they are.
    const std::string query = event.request.query();
    ASSERT_EQ(query.rfind("v=D1S1E1&d=", 0), 0u) << query;
    // The prefix is 11 characters long, so the search starts at the first character of the encoded
    // text.
    EXPECT_EQ(query.find_first_of("+/", 11), std::string::npos) << query;
    // The decoded value does hold such a character, which shows that the check above had something
    // to catch.
    EXPECT_NE(event.request.queryValue("d").find_first_of("+/"), std::string::npos);
}

TEST_F(UsageEventsTest, EveryBuilderSendsItsEventAndFields) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("报告 1.bin").toStdString();
    {
        // The enclosing block closes the stream, so all 2048 bytes are written before a builder
        // asks for the size.
        std::ofstream file(path, std::ios::binary);
        file << std::string(2048, 'x');
    }
    // The events identify a file by the digest of its path's UTF-8 bytes, not of its content.
    const std::string md5 = QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Md5)
                                .toHex()
                                .toStdString();
    const std::string proxy = "127.0.0.1:3128";
    const std::string url = "https://upload.store.example:8443/bucket/key?uploadId=1";
    const std::string host = "https://upload.store.example";
    const NimbResultException refused("quotaExceeded", "space is full", 403);
    const NimbHttpException unreachable(NimbHttpException::kConnectFailure, 7, 0,
                                        "Couldn't connect to server");
    const std::runtime_error diskFull("disk full");
    // Five seconds before now: every elapsed field must show at least that.
    const int64_t start = clockReadingMs() - 5000;
    const std::string E = "<elapsed>";
    // The event's order is result, code, message, while the exception takes the message second.
    const Fields error{"quotaExceeded", "403", "space is full"};
    auto with = [](Fields fields, const Fields& tail) {
        fields.insert(fields.end(), tail.begin(), tail.end());
        return fields;
    };

    // fire is a function so that building the table sends nothing; the loop sends one event at a
    // time. The lambdas hold references to the locals above, which must outlive the table.
    struct Case {
        std::function<void()> fire;
        std::string event;
        Fields fields;
    };
    // Field order is not uniform. A non-empty proxy gives "true"; the size follows the elapsed
    // time in the upload request and upload file rows but comes last in a downloaded file's
    // success; failed file transfers end with the host. In the ByCode rows -1 and -2 add a word
    // for failure or cancellation, with upload words for writing and download words for reading,
    // while 0 and 1 add no field.
    const std::vector<Case> cases = {
        {[&] { collectLoginSuccess(start); }, "public_pellora_login_success", {E}},
        {[&] { collectLoginFail(start, refused); }, "public_pellora_login_fail", with({E}, error)},
        {[&] { collectUploadRequestSuccess(path, "", start); },
         "public_pellora_upload_request_success",
         {md5, "false", E, "2048"}},
        {[&] { collectUploadRequestFail(path, proxy, start, refused); }, "public_pellora_upload_request_fail",
         with({md5, "true", E, "2048"}, error)},
        {[&] { collectUploadFileSuccess(path, "", start, "tq7", true); },
         "public_pellora_upload_file_success",
         {md5, "false", E, "2048", "tq7", "true"}},
        {[&] { collectUploadFileFail(path, "", start, "qn", false, refused, url); },
         "public_pellora_upload_file_fail",
         with(with({md5, "false", E, "2048", "qn", "false"}, error), {host})},
        {[&] { collectUploadCommitSuccess("da39a3ee", proxy, start, "rv", true, false, "100200"); },
         "public_pellora_upload_commit_success",
         {"da39a3ee", "true", E, "rv", "true", "false", "100200"}},
        {[&] { collectUploadCommitFail("da39a3ee", "", start, "rv", false, true, "7", refused); },
         "public_pellora_upload_commit_fail",
         with({"da39a3ee", "false", E, "rv", "false", "true", "7"}, error)},
        {[&] { collectDownloadRequestSuccess(path, proxy, start); },
         "public_pellora_download_request_success",
         {md5, "true", E}},
        {[&] { collectDownloadRequestFail(path, "", start, refused); },
         "public_pellora_download_request_fail", with({md5, "false", E}, error)},
        {[&] { collectDownloadFileSuccess(path, "", start, "tq7", false); },
         "public_pellora_download_file_success",
         {md5, "false", E, "tq7", "false", "2048"}},
        {[&] { collectDownloadFileFail(path, proxy, start, "rv", true, refused, url); },
         "public_pellora_download_file_fail", with(with({md5, "true", E, "rv", "true"}, error), {host})},
        {[&] { collectDownloadVerifySuccess("qn", true); },
         "public_pellora_download_verify_success",
         {"qn", "true"}},
        {[&] { collectDownloadVerifyFail("tq7", false); },
         "public_pellora_download_verify_fail",
         {"tq7", "false"}},
        {[&] { collectWriteFileSuccess(path); }, "public_pellora_write_file_success", {md5}},
        {[&] { collectWriteFileFail(path, unreachable); },
         "public_pellora_write_file_fail",
         {md5, "connect_exception"}},
        {[&] { collectWriteFileFailByCode(path, -1); },
         "public_pellora_write_file_fail",
         {md5, "upload_fail"}},
        {[&] { collectWriteFileFailByCode(path, -2); },
         "public_pellora_write_file_fail",
         {md5, "upload_cancel"}},
        {[&] { collectWriteFileFailByCode(path, 0); }, "public_pellora_write_file_fail", {md5}},
        {[&] { collectReadFileSuccess(path); }, "public_pellora_read_file_success", {md5}},
        {[&] { collectReadFileFail(path, refused); },
         "public_pellora_read_file_fail",
         {md5, "quotaExceeded"}},
        {[&] { collectReadFileFailByCode(path, -1); },
         "public_pellora_read_file_fail",
         {md5, "download_fail"}},
        {[&] { collectReadFileFailByCode(path, -2); },
         "public_pellora_read_file_fail",
         {md5, "download_cancel"}},
        {[&] { collectReadFileFailByCode(path, 1); }, "public_pellora_read_file_fail", {md5}},
        {[&] { collectReaderWriterThrowable("readFile", diskFull); },
         "public_pellora_reader_writer_throwable",
         {"readFile", "disk full"}},
    };
    for (const Case& c : cases) {
        // Several rows share an event name, so the trace adds the row number. The subtraction
        // works because c is a reference into the vector, not a copy.
        SCOPED_TRACE(c.event + " #" + std::to_string(&c - cases.data()));
        const UsageEvent event = eventOf(c.fire);
        EXPECT_EQ(event.event, c.event);
        ASSERT_EQ(event.fields.size(), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); ++i) {
            if (c.fields[i] == E) {
                const long long elapsed = std::stoll(event.fields[i]);
                // stoll() stops at the first character that is no digit, so "5000.7" would read as
                // 5000; turning the number back into text exposes the rest.
                EXPECT_EQ(std::to_string(elapsed), event.fields[i]) << "a whole number";
                EXPECT_GE(elapsed, 5000);
                EXPECT_LT(elapsed, 5000 + 60000);
            } else {
                EXPECT_EQ(event.fields[i], c.fields[i]) << "field " << i;
            }
        }
    }
}

TEST_F(UsageEventsTest, FailedEventsAreResentNewestFirstOnePerDeliveredEvent) {
    peer_.refuseEvents({"e1", "e2", "e3"});
    for (const char* name : {"e1", "e2", "e3"}) {
        // Each refusal must be queued before the next event goes out, or the queue order could
        // differ from e1, e2, e3.
        const size_t queued = sender_.collectCount() + 1;
        sender_.sendInfo(name, {name});
        ASSERT_TRUE(test::eventually([&] { return sender_.collectCount() == queued; })) << name;
    }

    // Delivered: one resend, of the newest queued event, which the server still refuses.
    sender_.sendInfo("e4", {});
    // Three refused events, e4 and one resend make 5; the peer records refused events too.
    ASSERT_TRUE(peer_.waitForEvents(5));
    // The resend took e3 off the queue and its refusal puts it back, so the count returns to 3.
    ASSERT_TRUE(test::eventually([&] { return sender_.collectCount() == 3; }));
    // Every event the kit still had to send has gone out.
    ASSERT_TRUE(TaskPoolRegistry::instance().waitForIdle(20s));
    EXPECT_EQ(peer_.eventNames(), (Fields{"e1", "e2", "e3", "e4", "e3"}));
    EXPECT_EQ(peer_.events()[4].fields, Fields{"e3"}) << "resent with its own fields";

    // Each delivered resend sends the next one until the queue is empty; then nothing more goes.
    peer_.refuseEvents({});
    sender_.sendInfo("e5", {});
    // The 5 so far, then e5 and the resends of e3, e2 and e1 make 9.
    ASSERT_TRUE(peer_.waitForEvents(9));
    ASSERT_TRUE(test::eventually([&] { return sender_.isCollectEmpty(); }));
    // Every event the kit still had to send has gone out.
    ASSERT_TRUE(TaskPoolRegistry::instance().waitForIdle(20s));
    EXPECT_EQ(peer_.eventNames(), (Fields{"e1", "e2", "e3", "e4", "e3", "e5", "e3", "e2", "e1"}));
}

TEST_F(UsageEventsTest, SwitchedOffNothingIsSentNotEvenResends) {
    NimbConfig::instance().setInfoCollectEnabled(false);
    // Gives the delivery simulated below something that it could resend.
    sender_.pushCollect(NimbInfoCollectBean("off-queued", {}));
    EXPECT_NO_THROW(collectLoginSuccess(clockReadingMs()));
    EXPECT_NO_THROW(sender_.sendInfo("off-direct", {}));
    // An event delivered after the switch: its resend is not sent either.
    NimbInfoCollectCallback("off-delivered", {}).onSuccessed();

    NimbConfig::instance().setInfoCollectEnabled(true);
    // Whatever is still queued has to go first, since delivering the marker would resend it.
    NimbInfoCollectBean drained;
    while (sender_.takeCollect(drained)) {
    }
    // The marker proves that sending works again, so its being the only name shows that the events
    // before it were never sent.
    sender_.sendInfo("marker", {});
    ASSERT_TRUE(peer_.waitForEvents(1));
    // Every event the kit still had to send has gone out.
    ASSERT_TRUE(TaskPoolRegistry::instance().waitForIdle(20s));
    EXPECT_EQ(peer_.eventNames(), Fields{"marker"});
}

}  // namespace
}  // namespace pellora
