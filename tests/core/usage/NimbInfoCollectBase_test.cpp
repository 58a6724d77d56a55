/*
 * Checks the usage-event sender: how it packs an event into one base64 text, what it does when an
 * event cannot be sent, and how its resend queue and its copies behave. The packed text holds the
 * context's device id, platform id and version, then the event and its fields, then their number
 * and two fixed pairs. Packing checks the platform id and throws for a bad one, whereas sending
 * logs that failure and drops the event. Identity comes from the context in force, so a
 * ContextScope precedes the packing and sending calls. Each test makes its own sender, so switch
 * and queue start fresh.
 */
#include "pellora/NimbInfoCollectBase.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/LogSettings.h"
#include "core/transport/NimbException.h"
#include "support/FakeNimbContext.h"
#include "support/LogCapture.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

// Expected in two places: as the text of the exception from packing and as the line in the log
// block.
const char kInvalidUid[] =
    "App Platform UID is NOT valid, please correct implement INimbContext::getAppPlatformUId()";

// Standard alphabet with padding, decoded strictly and independently of the kit.
std::string strictBase64Decode(const std::string& text) {
    // These checks are EXPECT and not ASSERT because an ASSERT returns without a value, which a
    // function returning a string does not allow. Bad input therefore records a failure and goes
    // on.
    EXPECT_EQ(text.size() % 4, 0u) << "padded: " << text;
    // Without the abort option Qt skips characters outside the alphabet, and a wrongly encoded
    // text could still decode.
    const auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(result) << "standard base64: " << text;
    return result ? result.decoded.toStdString() : std::string();
}

// A null argument leaves that member of the fake as it was made, which is how the cases get an
// unset value. An empty string is a value and is set.
std::shared_ptr<test::FakeNimbContext> identity(const char* deviceId, const char* uid, const char* version) {
    auto context = std::make_shared<test::FakeNimbContext>();
    if (deviceId) {
        context->deviceId = deviceId;
    }
    if (uid) {
        context->appPlatformUId = uid;
    }
    if (version) {
        context->appVersion = version;
    }
    return context;
}

class NimbInfoCollectBaseTest : public ::testing::Test {
protected:
    void SetUp() override { setLogThreshold(1); }
    // The threshold is process-wide and one test here moves it to 255 and 0, so it is put back
    // after each test.
    void TearDown() override { setLogThreshold(1); }

    test::LogCapture log_;
};

TEST_F(NimbInfoCollectBaseTest, PacksIdentityEventAndFieldsInOrder) {
    struct Case {
        const char* name;
        std::shared_ptr<test::FakeNimbContext> context;
        std::string event;
        std::vector<std::string> fields;
        std::string text;
    };
    // Numbers p0 to p2 are the identity and p3 is the event, so fields begin at p4 and pnum is
    // four plus their count: two fields give p4, p5 and pnum=6, none gives pnum=4. An unset device
    // id becomes "none", while an unset version stays empty. An empty field still takes its
    // number, as p5= shows.
    const std::vector<Case> cases = {
        {"two fields",
         identity("device-0042", "pc-suite", "11.2.0"),
         "E",
         {"a", "b"},
         "p0=device-0042&p1=pc-suite&p2=11.2.0&p3=E&p4=a&p5=b&pnum=6&action=pellora&dm=/jov/client/drive"},
        {"no fields",
         identity("device-0042", "pc-suite", "11.2.0"),
         "public_pellora_login_success",
         {},
         "p0=device-0042&p1=pc-suite&p2=11.2.0&p3=public_pellora_login_success&pnum=4&action=pellora"
         "&dm=/jov/client/drive"},
        {"no device id, no version",
         identity(nullptr, "pellora-open-test", nullptr),
         "E",
         {"1"},
         "p0=none&p1=pellora-open-test&p2=&p3=E&p4=1&pnum=5&action=pellora&dm=/jov/client/drive"},
        {"values are not escaped",
         identity("d 1", "android-suite", "1.0"),
         "E",
         {"a=b&c", "", "中文 /?"},
         "p0=d 1&p1=android-suite&p2=1.0&p3=E&p4=a=b&c&p5=&p6=中文 /?&pnum=7&action=pellora"
         "&dm=/jov/client/drive"},
    };
    NimbInfoCollectBase sender;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scope changes with each row while the sender stays the same, so nothing of an
        // earlier identity may show up in a later text.
        test::ContextScope scope(c.context);
        EXPECT_EQ(strictBase64Decode(sender.packCollectInfoUrl(c.event, c.fields)), c.text);
    }

    // Ten fields and more: the numbers go on past one digit.
    test::ContextScope scope(identity("x", "pc-suite", "v"));
    // Eleven fields run from p4 to p14 and make pnum 15. The last two fields and the count are
    // enough to show that the numbering did not stop or wrap at p9.
    const std::string text =
        strictBase64Decode(sender.packCollectInfoUrl("E", std::vector<std::string>(11, "f")));
    EXPECT_NE(text.find("&p13=f&p14=f&pnum=15&"), std::string::npos) << text;
}

TEST_F(NimbInfoCollectBaseTest, IdentityIsTheContextsAtEachEvent) {
    // Made before the host sets its context, as when a host switches events on first.
    NimbInfoCollectBase sender;
    auto context = identity("first-device", "pc-suite", "1.0");
    test::ContextScope scope(context);
    EXPECT_EQ(strictBase64Decode(sender.packCollectInfoUrl("E", {})),
              "p0=first-device&p1=pc-suite&p2=1.0&p3=E&pnum=4&action=pellora&dm=/jov/client/drive");
    // The fake is changed in place, with no new scope and no new sender. An identity remembered
    // from the first packing would give first-device again.
    context->deviceId = "second-device";
    context->appPlatformUId = "android-suite";
    context->appVersion = "1.1";
    EXPECT_EQ(strictBase64Decode(sender.packCollectInfoUrl("E", {})),
              "p0=second-device&p1=android-suite&p2=1.1&p3=E&pnum=4&action=pellora&dm=/jov/client/drive");
}

TEST_F(NimbInfoCollectBaseTest, InvalidPlatformIdIsLoggedThrownByPackingAndDroppedBySending) {
    NimbInfoCollectBase sender;
    // Unset, empty, another letter case, a stray blank: none of them is a valid id.
    for (const char* uid : {static_cast<const char*>(nullptr), "", "PC-SUITE", "pc-suite ", "pellora"}) {
        SCOPED_TRACE(uid ? uid : "(null)");
        test::ContextScope scope(identity("device", uid, "1.0"));
        try {
            sender.packCollectInfoUrl("E", {"a"});
            ADD_FAILURE() << "no exception";
        } catch (const NimbException& e) {
            // The handler would also accept a derived class, so the exact type is checked apart.
            EXPECT_EQ(typeid(e), typeid(NimbException));
            EXPECT_STREQ(e.what(), kInvalidUid);
        }
        // A usage event never fails its caller: sending logs the same line and drops the event.
        EXPECT_NO_THROW(sender.sendInfo("E", {"a"}));
        EXPECT_TRUE(sender.isCollectEmpty()) << "a dropped event is not queued for a resend";
    }
    ASSERT_TRUE(log_.sync());
    const std::string block = "-->task [-1](task_infocollect)\n" + std::string(kInvalidUid) +
                              "\n<--task [-1](task_infocollect)\n\n";
    const std::vector<std::string> blocks = log_.blocks();
    // Five ids, each refused once by packCollectInfoUrl and once by sendInfo, make ten blocks.
    // Packing thus logs once per call, and sendInfo adds no second block of its own.
    EXPECT_EQ(blocks.size(), 10u);
    for (const std::string& written : blocks) {
        EXPECT_EQ(written, block);
    }
}

// A sender whose request cannot even be built.
class ServerlessSender : public NimbInfoCollectBase {
public:
    // The exception is a standard one, not of the kit, and its text carries a made-up token so
    // that the test can look for it in the log.
    std::string getServer() override {
        throw std::runtime_error("no usage server for token=7f1ee58c02101588");
    }
};

TEST_F(NimbInfoCollectBaseTest, AnEventThatCannotBeSubmittedIsLoggedMaskedAndDropped) {
    // The platform id is valid here, so the failure comes from getServer and not from the identity
    // check.
    test::ContextScope scope(identity("device", "pc-suite", "1.0"));
    ServerlessSender sender;
    EXPECT_NO_THROW(sender.sendInfo("public_pellora_write_file_success", {"a"}));
    EXPECT_TRUE(sender.isCollectEmpty());
    ASSERT_TRUE(log_.sync());
    const std::vector<std::string> blocks = log_.blocks();
    // Has to hold before the first block is read below.
    ASSERT_EQ(blocks.size(), 1u);
    const std::string& block = blocks[0];
    // A search backwards from position 0 can match at the start alone, so this is a prefix test.
    // It ends at "token=" and leaves the form of the mask open.
    EXPECT_EQ(block.rfind("-->task [-1](task_infocollect)\nusage event public_pellora_write_file_success "
                          "dropped: no usage server for token=",
                          0),
              0u)
        << block;
    EXPECT_EQ(block.find("7f1ee58c02101588"), std::string::npos) << "the secret is masked: " << block;
    // The four line ends belong to the opening mark, the message, the closing mark and the blank
    // line after it.
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 4) << "one line between the block's marks";
}

TEST_F(NimbInfoCollectBaseTest, InvalidPlatformIdLogsOnlyWhileFailuresAreLogged) {
    test::ContextScope scope(identity("device", "", "1.0"));
    NimbInfoCollectBase sender;
    // The exception comes at both thresholds, but the block is written at 0 and not at 255, so the
    // two calls leave one block in total.
    setLogThreshold(255);
    EXPECT_THROW(sender.packCollectInfoUrl("E", {}), NimbException);
    setLogThreshold(0);
    EXPECT_THROW(sender.packCollectInfoUrl("E", {}), NimbException);
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blocks().size(), 1u);
}

TEST_F(NimbInfoCollectBaseTest, SendFlagOffSkipsEverythingEvenPacking) {
    // Packing would fail for this identity: with sending off it is never reached.
    test::ContextScope scope(identity("device", nullptr, "1.0"));
    NimbInfoCollectBase sender;
    EXPECT_TRUE(sender.isSend());
    sender.setSend(false);
    EXPECT_NO_THROW(sender.sendInfo("E", {"a"}));
    EXPECT_TRUE(sender.isCollectEmpty()) << "nothing is queued while off";
    ASSERT_TRUE(log_.sync());
    EXPECT_TRUE(log_.blocks().empty());
    sender.setSend(true);
    // The same unset id that went unnoticed while sending was off now leaves a block, which shows
    // that the switch held the event back before packing.
    EXPECT_NO_THROW(sender.sendInfo("E", {"a"}));
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blocks().size(), 1u) << "switched on, the sender packs and refuses";
}

TEST_F(NimbInfoCollectBaseTest, ServerComesFromTheDeployment) {
    test::TestDeployment deployment(
        test::TestDeployment::Entries{{"usage/server", "https://usage.pellora.test:8443"}});
    NimbInfoCollectBase sender;
    // The configured address comes back unchanged, port included.
    EXPECT_EQ(sender.getServer(), "https://usage.pellora.test:8443");
}

TEST_F(NimbInfoCollectBaseTest, ResendQueueIsAStack) {
    auto sender = std::make_unique<NimbInfoCollectBase>();
    EXPECT_TRUE(sender->isCollectEmpty());
    EXPECT_EQ(sender->popCollect().event, "") << "empty queue gives an empty bean";

    sender->pushCollect(NimbInfoCollectBean("first", {"1"}));
    sender->pushCollect(NimbInfoCollectBean("second", {"2", "2"}));
    sender->pushCollect(NimbInfoCollectBean("third", {}));
    EXPECT_FALSE(sender->isCollectEmpty());
    EXPECT_EQ(sender->collectCount(), 3u);

    NimbInfoCollectBean bean = sender->popCollect();
    EXPECT_EQ(bean.event, "third");
    EXPECT_TRUE(bean.fields.empty());
    bean = sender->popCollect();
    EXPECT_EQ(bean.event, "second");
    EXPECT_EQ(bean.fields, (std::vector<std::string>{"2", "2"}));
    // Unlike popCollect, which gives an empty bean for an empty queue, takeCollect tells by its
    // return value whether there was one.
    EXPECT_TRUE(sender->takeCollect(bean));
    EXPECT_EQ(bean.event, "first");
    EXPECT_FALSE(sender->takeCollect(bean));
    EXPECT_EQ(bean.event, "first") << "a failed take leaves the bean alone";
    EXPECT_TRUE(sender->isCollectEmpty());
}

TEST_F(NimbInfoCollectBaseTest, ConcurrentPushesAndTakesLoseAndDuplicateNothing) {
    auto sender = std::make_unique<NimbInfoCollectBase>();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    // Sized before the threads start, so each thread can append to its own element without a lock
    // and no element moves.
    std::vector<std::vector<std::string>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread's number is captured by value because the loop changes t while the thread
        // runs. The rest is captured by reference and outlives the threads, which are joined
        // below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Thread and step make each name unique, such as 3/17, so a repeated name means a
                // bean taken twice.
                sender->pushCollect(NimbInfoCollectBean(std::to_string(t) + "/" + std::to_string(i), {}));
                NimbInfoCollectBean bean;
                // The bean may be one that another thread pushed, so it is recorded under the
                // thread that took it.
                if (sender->takeCollect(bean)) {
                    taken[t].push_back(bean.event);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        // The lists may be read only after all threads have ended.
        thread.join();
    }
    std::set<std::string> seen;
    size_t count = 0;
    for (const auto& events : taken) {
        seen.insert(events.begin(), events.end());
        count += events.size();
    }
    NimbInfoCollectBean bean;
    // Beans still queued count as well, or they would look lost.
    while (sender->takeCollect(bean)) {
        seen.insert(bean.event);
        ++count;
    }
    // 8 threads with 500 beans each make 4000. A lost bean lowers the count, while one taken twice
    // leaves the set smaller than the count.
    EXPECT_EQ(count, static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(seen.size(), count) << "no bean taken twice";
}

TEST_F(NimbInfoCollectBaseTest, CopiesAreIndependent) {
    test::ContextScope scope(identity("device", "pc-suite", "1.0"));
    auto original = std::make_unique<NimbInfoCollectBase>();
    original->pushCollect(NimbInfoCollectBean("queued", {"x"}));
    original->setSend(false);

    NimbInfoCollectBase copy(*original);
    // Packing does not look at the switch, so the two can be compared although sending is off.
    EXPECT_EQ(copy.packCollectInfoUrl("E", {"f"}), original->packCollectInfoUrl("E", {"f"}));
    EXPECT_FALSE(copy.isSend());
    // Taking the bean shows that the queue was copied along, and the original's count below shows
    // that the two do not share it.
    EXPECT_EQ(copy.popCollect().event, "queued");
    EXPECT_EQ(original->collectCount(), 1u) << "taking from the copy leaves the original's queue";

    auto other = std::make_unique<NimbInfoCollectBase>();
    // A new sender starts switched on, so the false after the assignment can come from the
    // original alone.
    EXPECT_TRUE(other->isSend());
    *other = *original;
    EXPECT_FALSE(other->isSend());
    EXPECT_EQ(other->packCollectInfoUrl("E", {}), original->packCollectInfoUrl("E", {}));
    EXPECT_EQ(other->collectCount(), 1u);
}

}  // namespace
}  // namespace pellora
