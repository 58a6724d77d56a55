/*
 * Feeds hand-written JSON answers, failures and progress reports straight into the task adapters
 * and checks what the host callback behind each one records. The answer runs from a parsed
 * document through the adapter's parser to onSuccessed, or to onFailed with code 200 when parsing
 * fails. No task or network is involved, so every outcome can be checked as soon as the call
 * returns. The adapters share the host object with the test but do not own it, and several tests
 * drop it half-way to see that later calls do nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/task/ApiFileTaskResult.h"
#include "core/task/ApiTaskResultFromJson.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/DefCancelRooter.h"
#include "core/task/JsonFieldParsers.h"
#include "support/RecordingCallback.h"

namespace pellora {
namespace {

using test::Failure;
using test::RecordingCallback;
using test::RecordingVoidCallback;

// A record whose parser requires its member "id".
struct Record {
    // Both parsers below read this member with getJsonString, which accepts neither a missing
    // member nor another kind of value; that is what makes an answer such as {"id":5} fail.
    std::string id;
    static Record fromJsonObject(const JsonQtValue& json) { return Record{getJsonString(json, "id")}; }
    // The overload for adapters that carry an extra argument: "d1" with the suffix "-dev" becomes
    // "d1-dev".
    static Record fromJsonObject(const JsonQtValue& json, const std::string& suffix) {
        return Record{getJsonString(json, "id") + suffix};
    }
};

// A list tag over the member "records".
struct Records {
    // Elements are appended one by one, so a bad element ends the loop with the earlier ones
    // already in out. The adapter must then drop the part-filled list instead of delivering it.
    static void fromJsonObject(const JsonQtValue& json, std::vector<Record>& out) {
        for (const JsonQtValue& element : getJsonArrayMember(json, "records")) {
            out.push_back(Record::fromJsonObject(element));
        }
    }
};

// Keeps a parsed document alive for as long as its root is in use. A temporary Answer lives to the
// end of the full expression, so its root stays valid throughout the onSuccessed call it is passed
// to.
class Answer {
public:
    // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used in
    // a constructor. A text that does not parse is therefore reported, but the test goes on.
    explicit Answer(const std::string& text) { EXPECT_TRUE(document_.parse(text)) << text; }
    // The reference points into document_, so it must not outlive this object.
    const JsonQtValue& root() const { return document_.root(); }

private:
    JsonQtDocument document_;
};

TEST(ApiTaskResult, RecordParsedFromTheAnswerReachesTheHost) {
    auto host = std::make_shared<RecordingCallback<Record>>();
    ApiTaskResultFromJson<Record> adapter(host);
    adapter.onSuccessed(Answer(R"({"id":"f1","other":2})").root());
    // ASSERT stops the test here when nothing arrived, since values[0] on an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(host->values.size(), 1u);
    EXPECT_EQ(host->values[0].id, "f1");
    EXPECT_TRUE(host->failures.empty());
}

TEST(ApiTaskResult, AnswerThatDoesNotParseReachesOnFailedWithItsJson) {
    // The four texts cover a missing member, a number, a null and an answer that is an array
    // instead of an object. Each gets a new host, so the count of one failure belongs to that text
    // alone.
    for (const std::string text : {"{}", R"({"id":5})", R"({"id":null})", "[1,2]"}) {
        auto host = std::make_shared<RecordingCallback<Record>>();
        ApiTaskResultFromJson<Record> adapter(host);
        // The answer is named here, not temporary, because its root is needed again to build the
        // expected message.
        Answer answer(text);
        adapter.onSuccessed(answer.root());
        EXPECT_TRUE(host->values.empty()) << text;
        ASSERT_EQ(host->failures.size(), 1u) << text;
        EXPECT_EQ(host->failures[0], Failure(200, "", jsonToString(answer.root()))) << text;
    }
    auto host = std::make_shared<RecordingCallback<Record>>();
    ApiTaskResultFromJson<Record> adapter(host);
    adapter.onSuccessed(Answer("{}").root());
    // The same result with the message written out, so the check does not rest on jsonToString
    // alone.
    EXPECT_EQ(host->failures.at(0), Failure(200, "", "{}"));
}

// The answer that holds no record is handed on as its JSON; the secrets a record would have carried
// in it (a session's, an upload's) are masked by name as in the log.
TEST(ApiTaskResult, AnAnswerHandedOnInAFailureHasItsSecretsMasked) {
    // Each mask has as many # signs as the value had characters: "sk-Dovi-9" becomes nine and "TQ7
    // ak:c2ln" eleven. Members such as userid and id stay readable, and masking also reaches into
    // nested objects.
    const struct {
        const char* name;
        const char* answer;
        // When true the answer parses well and the failure comes from the host itself, so masking
        // is checked on both ways into onFailed.
        bool hostThrows;
        const char* message;
    } rows[] = {
        {"a session without the record's id",
         R"({"jov_sid":"Jov-sid-0042","secretkey":"sk-Dovi-9","userid":"10001"})", false,
         R"({"jov_sid":"############","secretkey":"#########","userid":"10001"})"},
        {"an upload's token, nested", R"({"store":{"sessiontoken":"FQoGZXIv","uptoken":"TQ7 ak:c2ln"}})",
         false, R"({"store":{"sessiontoken":"########","uptoken":"###########"}})"},
        {"a host that throws from onSuccessed", R"({"id":"x","secretkey":"sk-Dovi-9"})", true,
         R"({"id":"x","secretkey":"#########"})"},
    };
    for (const auto& row : rows) {
        auto host = std::make_shared<RecordingCallback<Record>>();
        host->throwOnSuccess = row.hostThrows;
        ApiTaskResultFromJson<Record> adapter(host);
        adapter.onSuccessed(Answer(row.answer).root());
        ASSERT_EQ(host->failures.size(), 1u) << row.name;
        EXPECT_EQ(host->failures[0], Failure(200, "", row.message)) << row.name;
    }
}

// The host sees two calls for one answer: onSuccessed records the value and throws, then onFailed
// arrives with code 200 and the JSON. The exception must not leave the adapter.
TEST(ApiTaskResult, HostOnSuccessedThatThrowsGetsOnFailedOnTheSameObject) {
    auto host = std::make_shared<RecordingCallback<Record>>();
    host->throwOnSuccess = true;
    ApiTaskResultFromJson<Record> adapter(host);
    EXPECT_NO_THROW(adapter.onSuccessed(Answer(R"({"id":"x"})").root()));
    EXPECT_EQ(host->values.size(), 1u);
    ASSERT_EQ(host->failures.size(), 1u);
    EXPECT_EQ(host->failures[0], Failure(200, "", R"({"id":"x"})"));
}

TEST(ApiTaskResult, ReleasedCallbackReceivesNothingAndDoesNotCancel) {
    auto host = std::make_shared<RecordingCallback<Record>>();
    // Set before the release, so the later false shows that the adapter asks the living host each
    // time and does not remember an earlier answer.
    host->canceled = true;
    ApiTaskResultFromJson<Record> adapter(host);
    EXPECT_TRUE(adapter.isCanceled());
    std::weak_ptr<RecordingCallback<Record>> watch = host;
    // This drops the only strong reference. If the adapter held a shared_ptr, watch would not
    // expire.
    host.reset();
    EXPECT_TRUE(watch.expired()) << "the adapter must not keep the host's object alive";
    EXPECT_FALSE(adapter.isCanceled());
    // The good answer, the bad answer and the direct failure take different ways through the
    // adapter, and each must cope with a host that is gone.
    EXPECT_NO_THROW(adapter.onSuccessed(Answer(R"({"id":"x"})").root()));
    EXPECT_NO_THROW(adapter.onSuccessed(Answer("{}").root()));
    EXPECT_NO_THROW(adapter.onFailed(500, "r", "m"));

    auto voidHost = std::make_shared<RecordingVoidCallback>();
    ApiTaskResultVoid voidAdapter(voidHost);
    voidHost.reset();
    EXPECT_FALSE(voidAdapter.isCanceled());
    // A default-made JsonQtValue is enough here because the void adapter does not read the answer.
    EXPECT_NO_THROW(voidAdapter.onSuccessed(JsonQtValue()));
    EXPECT_NO_THROW(voidAdapter.onFailed(0, "error", "m"));
}

TEST(ApiTaskResult, VoidAdapterIgnoresTheAnswerAndPassesFailuresAndCancelOn) {
    auto host = std::make_shared<RecordingVoidCallback>();
    ApiTaskResultVoid adapter(host);
    adapter.onSuccessed(Answer(R"({"anything":[1]})").root());
    EXPECT_EQ(host->successes, 1);
    adapter.onFailed(403, "denied", "no access");
    ASSERT_EQ(host->failures.size(), 1u);
    EXPECT_EQ(host->failures[0], Failure(403, "denied", "no access"));
    EXPECT_FALSE(adapter.isCanceled());
    // The flag changes after the adapter was built, and the next isCanceled call must already see
    // it.
    host->canceled = true;
    EXPECT_TRUE(adapter.isCanceled());

    // Unlike the parsing adapters, the void adapter leaves a host's exception to its task.
    host->throwOnSuccess = true;
    EXPECT_THROW(adapter.onSuccessed(JsonQtValue()), std::runtime_error);
}

// The flag has to survive both kinds of copy. It is set to false first because a new adapter
// starts with true, so a copy that lost the flag would show up.
TEST(ApiTaskResult, TaskAsyncFlagStartsTrueAndIsCopied) {
    auto host = std::make_shared<RecordingVoidCallback>();
    ApiTaskResultVoid adapter(host);
    EXPECT_TRUE(adapter.isTaskAsync());
    adapter.setTaskAsync(false);
    ApiTaskResultVoid copy(adapter);
    EXPECT_FALSE(copy.isTaskAsync());
    // Starts with its own true, so the false after the assignment can only have come from adapter.
    ApiTaskResultVoid other(host);
    other = adapter;
    EXPECT_FALSE(other.isTaskAsync());
}

TEST(ApiTaskResult, FieldParsersTakeTheirValueFromTheAnswer) {
    struct Case {
        const char* answer;
        bool expectedOk;  // the result the adapter delivers
        bool fails;       // onFailed(200, ...) instead
    };
    // A member that is missing or differs from "ok" is a normal result here: the host gets false
    // through onSuccessed, not a failure.
    const Case eqCases[] = {
        {R"({"result":"ok"})", true, false},
        {R"({"result":"fail"})", false, false},
        {R"({})", false, false},  // getJsonAsString is lenient: "" is not "ok"
        {R"({"result":1})", false, false},
    };
    for (const Case& c : eqCases) {
        auto host = std::make_shared<RecordingCallback<bool>>();
        // The parser is given the getter, the member's name and the value to compare with. The
        // getter decides how strict the reading is.
        ApiTaskJsonResult<bool, JsonEQParser<std::string>> adapter(
            host, JsonEQParser<std::string>(getJsonAsString, "result", "ok"));
        adapter.onSuccessed(Answer(c.answer).root());
        ASSERT_EQ(host->values.size(), 1u) << c.answer;
        EXPECT_EQ(host->values[0], c.expectedOk) << c.answer;
    }

    auto text = std::make_shared<RecordingCallback<std::string>>();
    ApiTaskJsonResult<std::string, JsonResultParser<std::string>> strict(
        text, JsonResultParser<std::string>(getJsonString, "token"));
    // One adapter takes both answers: "t-1" is delivered, while the number 7 is refused by
    // getJsonString and becomes a failure, so values still holds one entry.
    strict.onSuccessed(Answer(R"({"token":"t-1"})").root());
    strict.onSuccessed(Answer(R"({"token":7})").root());
    EXPECT_EQ(text->values, std::vector<std::string>{"t-1"});
    ASSERT_EQ(text->failures.size(), 1u);
    // Handed on as the log shows it: a token's value masked, whatever its kind.
    EXPECT_EQ(text->failures[0], Failure(200, "", R"({"token":#})"));

    auto number = std::make_shared<RecordingCallback<long long>>();
    ApiTaskJsonResult<long long, JsonResultDefValParser<long long>> lenient(
        number, JsonResultDefValParser<long long>(getJsonInt64Or, "size"));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the exact value shows that the
    // number is not read through a double. The second answer has no "size" and yields the default
    // 0 without a failure.
    lenient.onSuccessed(Answer(R"({"size":9007199254740993})").root());
    lenient.onSuccessed(Answer(R"({"other":1})").root());
    EXPECT_EQ(number->values, (std::vector<long long>{9007199254740993LL, 0}));
    EXPECT_TRUE(number->failures.empty());
}

TEST(ApiTaskResult, ListsAndRecordsWithAnArgument) {
    auto list = std::make_shared<RecordingCallback<std::vector<Record>>>();
    ApiTaskResultFromJsons<Records, std::vector<Record>> adapter(list);
    // The first answer delivers two records. The second fails at {"x":1}, and its good record "a"
    // is not delivered, so values stays at one list.
    adapter.onSuccessed(Answer(R"({"records":[{"id":"a"},{"id":"b"}]})").root());
    adapter.onSuccessed(Answer(R"({"records":[{"id":"a"},{"x":1}]})").root());
    ASSERT_EQ(list->values.size(), 1u);
    ASSERT_EQ(list->values[0].size(), 2u);
    EXPECT_EQ(list->values[0][1].id, "b");
    ASSERT_EQ(list->failures.size(), 1u) << "one bad element fails the whole list";
    EXPECT_EQ(std::get<0>(list->failures[0]), 200);

    auto record = std::make_shared<RecordingCallback<Record>>();
    // The argument is given once, when the adapter is built, and is passed to the two-parameter
    // fromJsonObject with the answer.
    ApiTaskResultFromJsonArg<Record, std::string> withArgument(record, "-dev");
    withArgument.onSuccessed(Answer(R"({"id":"d1"})").root());
    ASSERT_EQ(record->values.size(), 1u);
    EXPECT_EQ(record->values[0].id, "d1-dev");
}

// A host's download callback: the result part first, the progress part second.
class HostDownloadCallback : public RecordingVoidCallback, public INimbProcessCallback {
public:
    void onProgress(double total, double done) override { progress.emplace_back(total, done); }
    // Both hash calls raise the same counter, so the returned numbers show the order: 1 for the
    // begin and 2 for the end.
    int64_t onHashBegin() override { return ++hashCalls; }
    int64_t onHashEnd() override { return ++hashCalls; }

    std::vector<std::pair<double, double>> progress;
    int hashCalls = 0;
};

TEST(ApiProcessResult, OnlyRisingProgressReachesTheHost) {
    auto host = std::make_shared<HostDownloadCallback>();
    ApiFileTaskResultVoid adapter(host);
    // The reports go in through the progress interface, while the results below go in through the
    // adapter itself.
    IProcessCallback& progress = adapter;
    // Of these five reports 0, 10 and 20 pass. The second 10 is not above the last one delivered
    // and 5 lies below it, so both are dropped.
    for (double done : {0.0, 10.0, 10.0, 5.0, 20.0}) {
        progress.progress(100, done);
    }
    const std::vector<std::pair<double, double>> expected{{100, 0}, {100, 10}, {100, 20}};
    EXPECT_EQ(host->progress, expected);

    // The same object's result part is the adapter's listener.
    adapter.onSuccessed(JsonQtValue());
    EXPECT_EQ(host->successes, 1);
    // The host's own return values come back through the adapter.
    EXPECT_EQ(adapter.onHashBegin(), 1);
    EXPECT_EQ(adapter.onHashEnd(), 2);
}

TEST(ApiProcessResult, HostCancelsTheTransferThroughTheFlagItWasHanded) {
    auto host = std::make_shared<HostDownloadCallback>();
    ApiFileTaskResultVoid adapter(host);
    // Both bases have an isCanceled with a different meaning, so each is called through a
    // reference to its own base.
    IProcessCallback& progress = adapter;
    ICancelRooter& taskCancel = adapter;
    EXPECT_FALSE(progress.isCanceled());
    // The host raises the flag through its progress part; true means there was still a transfer to
    // cancel.
    EXPECT_TRUE(host->cancelProcess());
    EXPECT_TRUE(progress.isCanceled());
    EXPECT_FALSE(taskCancel.isCanceled()) << "the transfer flag is not the host's isCanceled";

    // Once the adapter (and with it the transfer) is gone, the host has nothing left to cancel.
    auto other = std::make_shared<HostDownloadCallback>();
    { ApiFileTaskResultVoid finished(other); }
    EXPECT_FALSE(other->cancelProcess());
}

TEST(ApiProcessResult, ReleasedHostGetsNoProgressAndUploadAdapterDeliversItsValue) {
    class HostUploadCallback : public RecordingCallback<Record>, public INimbProcessCallback {
    public:
        void onProgress(double, double) override { ++progressCalls; }
        int progressCalls = 0;
    };
    auto host = std::make_shared<HostUploadCallback>();
    ApiFileTaskResult<Record> adapter(host);
    // This adapter takes a finished Record, not JSON, so there is no parsing step that could fail.
    adapter.onSuccessed(Record{"uploaded"});
    ASSERT_EQ(host->values.size(), 1u);
    EXPECT_EQ(host->values[0].id, "uploaded");
    static_cast<IProcessCallback&>(adapter).progress(10, 1);
    EXPECT_EQ(host->progressCalls, 1);

    std::weak_ptr<HostUploadCallback> watch = host;
    host.reset();
    EXPECT_TRUE(watch.expired());
    // 5 is above the 1 reported earlier, so it is the missing host, not the rising rule, that
    // keeps this report back.
    EXPECT_NO_THROW(static_cast<IProcessCallback&>(adapter).progress(10, 5));
    EXPECT_NO_THROW(adapter.onSuccessed(Record{"late"}));
    // With the host gone there is nobody to ask, and the adapter answers 0.
    EXPECT_EQ(adapter.onHashBegin(), 0);
}

// A host that has only the result part is accepted: progress reports go nowhere and the transfer
// does not count as cancelled.
TEST(ApiProcessResult, CallbackWithoutAProgressPartStillTransfers) {
    auto host = std::make_shared<RecordingVoidCallback>();
    ApiFileTaskResultVoid adapter(host);
    EXPECT_NO_THROW(static_cast<IProcessCallback&>(adapter).progress(10, 1));
    EXPECT_FALSE(static_cast<IProcessCallback&>(adapter).isCanceled());
}

TEST(DefCancelRooter, NeverCancels) {
    EXPECT_FALSE(DefCancelRooter::instance().isCanceled());
    // Two calls give the same address, so there is one shared object.
    EXPECT_EQ(&DefCancelRooter::instance(), &DefCancelRooter::instance());
}

}  // namespace
}  // namespace pellora
