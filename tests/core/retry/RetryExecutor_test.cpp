// The attempt loop on its own: a scripted executor stands in for the transport, a recording
// strategy for the address lists.
#include "core/retry/RetryExecutor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/json/JsonQtDocument.h"
#include "core/platform/NetworkAlive.h"
#include "core/retry/IExecutorListener.h"
#include "core/retry/RetryStrategy.h"
#include "core/retry/RsSniffer.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "pellora/ICancelRooter.h"

namespace pellora {
namespace {

// What the strategy and the listener saw, in order: "apply c0", "fail c0", "ok c1", "before 0" ...
using Trace = std::vector<std::string>;

// Holds references to its strategy's candidate list and alive flag and to the test's trace, so it
// must not outlive any of them. The flag is raised in the constructor and lowered in the
// destructor, which lets a test see whether an iterator still exists after execute has ended.
class RecordingIterator : public RsSniffer {
public:
    RecordingIterator(const std::vector<std::string>& candidates, Trace& trace, bool& alive)
        : RsSniffer(7), candidates_(candidates), trace_(trace), alive_(alive) {
        alive_ = true;
    }
    ~RecordingIterator() override { alive_ = false; }
    // There is no bounds check here: hasNext must have returned true first, or the index runs past
    // the candidates. The chosen name stays in current_ until the next apply, so every entry
    // traced during one attempt carries the same candidate.
    void apply(Request& /*request*/) override {
        current_ = candidates_[position_++];
        trace_.push_back("apply " + current_);
    }
    bool hasNext() const override { return position_ < candidates_.size(); }
    std::string current() const override { return current_; }

private:
    const std::vector<std::string>& candidates_;
    Trace& trace_;
    bool& alive_;
    std::size_t position_ = 0;
    std::string current_;
};

class RecordingStrategy : public RetryStrategy {
public:
    RecordingStrategy(std::vector<std::string> candidates, Trace& trace)
        : RetryStrategy(7), candidates_(std::move(candidates)), trace_(trace) {}
    // Each call starts a new iterator at the first candidate, which is why one strategy can serve
    // several runs in a test.
    std::unique_ptr<RsSniffer> createIterator() override {
        return std::make_unique<RecordingIterator>(candidates_, trace_, iteratorAlive);
    }
    void onSuccess(RsSniffer& iterator) override { trace_.push_back("ok " + iterator.current()); }
    void onFailure(RsSniffer& iterator, const NimbException& error) override {
        trace_.push_back("fail " + iterator.current() + " " + error.what());
    }

    // One flag shared by all iterators of this strategy. False means that the last one was
    // destroyed or that none was ever created.
    bool iteratorAlive = false;

private:
    std::vector<std::string> candidates_;
    Trace& trace_;
};

class RecordingListener : public IExecutorListener {
public:
    explicit RecordingListener(Trace& trace) : trace_(trace) {}
    void beforeAttempt(RsSniffer& iterator, Request& /*request*/, int attempt) override {
        trace_.push_back("before " + std::to_string(attempt) + " " + iterator.current());
    }
    // A null error marks a successful attempt, traced as "none". Anything else is traced as
    // "error" without its text, since the strategy's own entry already holds the message.
    void afterAttempt(RsSniffer& /*iterator*/, Request& /*request*/, const NimbException* error,
                      int attempt) override {
        trace_.push_back("after " + std::to_string(attempt) + (error != nullptr ? " error" : " none"));
    }

private:
    Trace& trace_;
};

// One scripted step per attempt: it throws, or it succeeds when it is empty.
using Step = std::function<void()>;

class ScriptedExecutor : public RetryExecutor {
public:
    ScriptedExecutor(std::vector<Step> steps, ICancelRooter* cancelSource, IExecutorListener* listener)
        : RetryExecutor(cancelSource, listener), steps_(std::move(steps)) {}

    // One entry per attempt, holding the retry count the request carried at that moment. The size
    // is therefore the number of attempts and the values show their numbering.
    std::vector<int> retryCounts;

protected:
    void doExecute(HttpResponse& out, Request& request, JsonQtDocument& /*json*/) override {
        // Recorded before the step runs, so an attempt that throws is counted as well.
        retryCounts.push_back(request.getInfo().retryCount);
        const std::size_t index = retryCounts.size() - 1;
        // A fatal assertion leaves this function by returning, not by throwing, so a surplus
        // attempt marks the test failed and never indexes past the script.
        ASSERT_LT(index, steps_.size()) << "more attempts than scripted";
        if (steps_[index]) {
            steps_[index]();
        }
        // Reached only when the step did not throw. A failed attempt therefore never finishes its
        // response, which the failure cases rely on when they check the curl code.
        out.finish(0, 200);
    }

private:
    std::vector<Step> steps_;
};

// Cancels once it has been asked more than `allowed` times.
class CountingCancel : public ICancelRooter {
public:
    // The counter is raised before the comparison, so the current question is included: with 2 the
    // answers are false, false, true, and with 0 the very first answer is already true.
    explicit CountingCancel(int allowed) : allowed_(allowed) {}
    bool isCanceled() override { return ++asked_ > allowed_; }

private:
    int allowed_;
    int asked_ = 0;
};

// The message is captured by value because the step runs long after this function has returned.
// The zero before it is what getCode gives back, as the failure cases expect.
Step connectFailure(const std::string& message) {
    return [message] { throw NimbHttpException(NimbHttpException::kConnectFailure, 7, 0, message); };
}
Step htmlPage(int status) {
    return [status] { throw NimbHtmlException("<html>gateway</html>", status); };
}
Step resultError() {
    return [] { throw NimbResultException("denied", "not allowed", 403); };
}
// An empty std::function converts to false, so doExecute skips the call and goes straight to
// finishing the response.
const Step kSuccess;

class RetryExecutorTest : public ::testing::Test {
protected:
    // Whether a failure is retried depends on the network being alive, so the state is fixed here
    // instead of being taken from the machine. The override outlasts a test object, hence the
    // return to the system's answer in TearDown.
    void SetUp() override { setNetworkAliveOverride(kNetworkAliveYes); }
    void TearDown() override { setNetworkAliveOverride(kNetworkAliveSystem); }
};

TEST_F(RetryExecutorTest, AttemptsFollowTheCandidatesUntilOneSucceeds) {
    Trace trace;
    RecordingStrategy strategy({"c0", "c1", "c2", "c3"}, trace);
    RecordingListener listener(trace);
    // Four candidates but three steps: c3 must stay unused, and an attempt after the success would
    // trip the assertion in doExecute.
    ScriptedExecutor executor({connectFailure("refused"), htmlPage(502), kSuccess}, nullptr, &listener);
    Request request("t");
    HttpResponse out;
    JsonQtDocument json;

    executor.execute(out, strategy, request, json);

    EXPECT_EQ(out.getStatus(), 200) << "the successful attempt's response is handed out";
    EXPECT_EQ(executor.retryCounts, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(request.getInfo().retryCount, 2);
    // The order matters as much as the entries. A candidate is applied before the listener's
    // beforeAttempt, so the listener can already read it, and the strategy hears the outcome
    // before afterAttempt is called.
    EXPECT_EQ(trace, (Trace{"apply c0", "before 0 c0", "fail c0 refused", "after 0 error",               //
                            "apply c1", "before 1 c1", "fail c1 <html>gateway</html>", "after 1 error",  //
                            "apply c2", "before 2 c2", "ok c2", "after 2 none"}));
    EXPECT_FALSE(strategy.iteratorAlive);
}

// How a run ends when the attempts fail. "unknown exception." and "retry strategy failed" are the
// executor's own failures; every other failure is the last attempt's, passed on unchanged.
TEST_F(RetryExecutorTest, FailuresEndTheAttemptsAsTheExceptionDecides) {
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        std::vector<Step> steps;
        int cancelAllowed;  // isCanceled answers false this many times; -1: no cancel source
        bool networkAlive;
        int attempts;
        // A reference because type_info cannot be copied. The objects that typeid yields live
        // until the program ends, so it cannot dangle.
        const std::type_info& thrown;
        std::string message;
        int code;
    };
    const std::vector<std::string> three{"c0", "c1", "c2"};
    const Case cases[] = {
        {"every candidate fails: the last failure",
         three,
         {connectFailure("f0"), htmlPage(502), connectFailure("f2")},
         -1,
         true,
         3,
         typeid(NimbHttpException),
         "f2",
         0},
        {"a service error is not retried",
         three,
         {resultError()},
         -1,
         true,
         1,
         typeid(NimbResultException),
         "not allowed",
         403},
        {"a plain failure is not retried",
         three,
         {[] { throw NimbException("404 page not found", 404); }},
         -1,
         true,
         1,
         typeid(NimbException),
         "404 page not found",
         404},
        {"an unreadable answer is not retried",
         three,
         {[] { throw NimbJsonException("garbage", 200); }},
         -1,
         true,
         1,
         typeid(NimbJsonException),
         "garbage",
         200},
        {"offline nothing is retried",
         three,
         {connectFailure("f0")},
         -1,
         false,
         1,
         typeid(NimbHttpException),
         "f0",
         0},
        {"offline an HTML page is not retried",
         three,
         {htmlPage(502)},
         -1,
         false,
         1,
         typeid(NimbHtmlException),
         "<html>gateway</html>",
         502},
        {"cancelled between attempts: the last failure, no cancel report",
         three,
         {connectFailure("f0"), htmlPage(503)},
         2,
         true,
         2,
         typeid(NimbHtmlException),
         "<html>gateway</html>",
         503},
        {"cancelled before the first attempt",
         three,
         {},
         0,
         true,
         0,
         typeid(NimbException),
         "retry strategy failed",
         0},
        {"no candidate at all", {}, {}, -1, true, 0, typeid(NimbException), "retry strategy failed", 0},
        {"a standard exception is unknown",
         three,
         {[] { throw std::runtime_error("bad"); }},
         -1,
         true,
         1,
         typeid(NimbException),
         "unknown exception.",
         0},
        {"a foreign exception is unknown",
         three,
         {[] { throw 42; }},
         -1,
         true,
         1,
         typeid(NimbException),
         "unknown exception.",
         0},
    };
    // Strategy, executor, request and response are built anew for each case, so neither a retry
    // count nor a finished response carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the state set in SetUp for this case only; the next round sets its own, and
        // TearDown clears the last one.
        setNetworkAliveOverride(c.networkAlive ? kNetworkAliveYes : kNetworkAliveNo);
        Trace trace;
        RecordingStrategy strategy(c.candidates, trace);
        // Built even for -1, where it would cancel at the first question, but then the executor
        // gets a null pointer instead. With 2, the question before the first attempt and the one
        // after f0 pass, and the one after the 503 page cancels, giving two attempts.
        CountingCancel cancel(c.cancelAllowed);
        ScriptedExecutor executor(c.steps, c.cancelAllowed >= 0 ? &cancel : nullptr, nullptr);
        Request request("t");
        HttpResponse out;
        JsonQtDocument json;
        try {
            executor.execute(out, strategy, request, json);
            ADD_FAILURE() << "nothing thrown";
        } catch (const NimbException& e) {
            // Applied to a reference of a polymorphic type, typeid gives the dynamic type. The
            // comparison is exact, so a subclass does not pass for NimbException, nor the base for
            // a subclass.
            EXPECT_EQ(typeid(e), c.thrown) << typeid(e).name();
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.getCode(), c.code);
        }
        EXPECT_EQ(static_cast<int>(executor.retryCounts.size()), c.attempts);
        // An untouched response reports -1, whereas the scripted success would have left 0.
        EXPECT_EQ(out.getCurlCode(), -1) << "out is left alone";
        EXPECT_FALSE(strategy.iteratorAlive) << "the iterator is gone on every path";
    }
}

// Reporting and retrying are separate matters: the service error on c1 ends the run, so c2 is
// never applied, yet the strategy and the listener are both told of it.
TEST_F(RetryExecutorTest, EveryNimbFailureIsReportedButForeignOnesAreNot) {
    Trace trace;
    RecordingStrategy strategy({"c0", "c1", "c2"}, trace);
    RecordingListener listener(trace);
    ScriptedExecutor executor({connectFailure("f0"), resultError()}, nullptr, &listener);
    Request request("t");
    HttpResponse out;
    JsonQtDocument json;
    EXPECT_THROW(executor.execute(out, strategy, request, json), NimbResultException);
    EXPECT_EQ(trace, (Trace{"apply c0", "before 0 c0", "fail c0 f0", "after 0 error",  //
                            "apply c1", "before 1 c1", "fail c1 not allowed", "after 1 error"}));

    // The strategy is reused, so only the trace needs clearing; the new run begins at c0 again.
    trace.clear();
    ScriptedExecutor foreign({[] { throw std::logic_error("x"); }}, nullptr, &listener);
    EXPECT_THROW(foreign.execute(out, strategy, request, json), NimbException);
    // With a foreign exception beforeAttempt has no matching afterAttempt, and the strategy hears
    // nothing either. A listener cannot count on the two calls coming in pairs.
    EXPECT_EQ(trace, (Trace{"apply c0", "before 0 c0"}));
}

TEST_F(RetryExecutorTest, ThrownFailureIsTheSameObjectTheAttemptThrew) {
    // A kind of failure the executor does not know by name still arrives as itself.
    class ServiceDown : public NimbHttpException {
    public:
        ServiceDown() : NimbHttpException(kReceiveFailure, 56, 0, "down") {}
    };
    Trace trace;
    RecordingStrategy strategy({"c0"}, trace);
    // One candidate is enough, since the first failure is then also the last. If the executor kept
    // the failure as a copy of a base type, the object would be sliced and EXPECT_THROW would no
    // longer find a ServiceDown.
    ScriptedExecutor executor({[] { throw ServiceDown(); }}, nullptr, nullptr);
    Request request("t");
    HttpResponse out;
    JsonQtDocument json;
    EXPECT_THROW(executor.execute(out, strategy, request, json), ServiceDown);
}

}  // namespace
}  // namespace pellora
