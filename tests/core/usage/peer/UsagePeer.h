#pragma once

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/config/NimbConfig.h"
#include "core/task/TaskPoolRegistry.h"
#include "pellora/NimbInfoCollectBase.h"
#include "support/FakeNimbContext.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora::test {

// One usage event as the stand-in server decoded it.
struct UsageEvent {
    std::string event;
    // p0, p1, p2: device id, application platform id, application version.
    std::vector<std::string> identity;
    std::vector<std::string> fields;
    // The request as it arrived.
    RecordedRequest request;
    // Answered with a failure because the test asked for it.
    bool refused = false;
};

// The usage-event server for the tests of this program: a stand-in service that decodes the "d"
// query, checks the packed text the way the real server reads it and keeps every event. Started
// once per process, before the kit's usage-event sender is made, so that the sender's server and
// identity are the stand-in's and the complete fake context's.
class UsagePeer {
public:
    static constexpr const char* kPath = "/jovv6internet/infos.ads";

    static UsagePeer& instance() {
        static UsagePeer peer;
        return peer;
    }

    StandInService& service() { return service_; }

    // Events of these names are answered with a service error (the sender then queues them).
    void refuseEvents(const std::set<std::string>& names) {
        std::lock_guard<std::mutex> guard(lock_);
        refused_ = names;
    }

    std::vector<UsageEvent> events() const {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const UsageEvent& event : events()) {
            names.push_back(event.event);
        }
        return names;
    }
    size_t eventCount() const {
        std::lock_guard<std::mutex> guard(lock_);
        return events_.size();
    }
    // Requests whose packed text the server could not read, with the reason.
    std::vector<std::string> malformed() const {
        std::lock_guard<std::mutex> guard(lock_);
        return malformed_;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock_);
        events_.clear();
        malformed_.clear();
        refused_.clear();
    }

    bool waitForEvents(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    }

private:
    UsagePeer()
        : deployment_(TestDeployment::Entries{{"tls/ca_bundle", TestCa::instance().caFile()},
                                              {"usage/server", service_.url()}}),
          context_(FakeNimbContext::complete()) {
        service_.route(
            "GET", kPath, [this](const RecordedRequest& request) { return receive(request); },
            StandInService::Auth::Unsigned);
        NimbInfoCollectBase::instance();
    }

    StandInAnswer receive(const RecordedRequest& request) {
        UsageEvent event;
        event.request = request;
        std::string problem = decode(request, event);
        std::lock_guard<std::mutex> guard(lock_);
        if (!problem.empty()) {
            malformed_.push_back(problem + " in " + request.target);
            return StandInAnswer::json(R"({"result":"badEvent","msg":")" + problem + R"("})", 400);
        }
        event.refused = refused_.count(event.event) > 0;
        events_.push_back(event);
        changed_.notify_all();
        if (event.refused) {
            return StandInAnswer::json(R"({"result":"serverBusy","msg":"try later"})", 503);
        }
        return StandInAnswer::json("{}");
    }

    // Reads "p0=..&p1=..&p2=..&p3=event&p4=..&pnum=N&action=pellora&dm=/jov/client/drive".
    static std::string decode(const RecordedRequest& request, UsageEvent& event) {
        if (request.hasHeader("Authorization")) {
            return "signed";
        }
        if (request.queryValue("v") != "D1S1E1") {
            return "version";
        }
        const std::string d = request.queryValue("d");
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(d),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (d.empty() || d.size() % 4 != 0 || !decoded) {
            return "not standard base64";
        }
        std::vector<std::pair<std::string, std::string>> pairs;
        const std::string text = decoded.decoded.toStdString();
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('&', start);
            end = end == std::string::npos ? text.size() : end;
            const std::string pair = text.substr(start, end - start);
            const size_t equals = pair.find('=');
            if (equals == std::string::npos) {
                return "pair without value";
            }
            pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
            start = end + 1;
        }
        if (pairs.size() < 7) {
            return "too few pairs";
        }
        const size_t numbered = pairs.size() - 3;
        for (size_t i = 0; i < numbered; ++i) {
            if (pairs[i].first != "p" + std::to_string(i)) {
                return "pair " + std::to_string(i) + " is " + pairs[i].first;
            }
        }
        const auto tail = pairs.end() - 3;
        if (tail[0].first != "pnum" || tail[0].second != std::to_string(numbered)) {
            return "pnum";
        }
        if (tail[1].first != "action" || tail[1].second != "pellora") {
            return "action";
        }
        if (tail[2].first != "dm" || tail[2].second != "/jov/client/drive") {
            return "dm";
        }
        for (size_t i = 0; i < 3; ++i) {
            event.identity.push_back(pairs[i].second);
        }
        event.event = pairs[3].second;
        for (size_t i = 4; i < numbered; ++i) {
            event.fields.push_back(pairs[i].second);
        }
        return std::string();
    }

    // Made before the service and gone after it, whose threads call receive().
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<UsageEvent> events_;
    std::vector<std::string> malformed_;
    std::set<std::string> refused_;

    StandInService service_;
    TestDeployment deployment_;
    ContextScope context_;
};

// An event's task may still be running when the last test ends; the pools must be done before
// the kit's statics go away at exit.
class KitPoolsEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TaskPoolRegistry::instance().shutdown(); }
};

// gtest owns the environment.
inline ::testing::Environment* const kitPoolsEnvironment =
    ::testing::AddGlobalTestEnvironment(new KitPoolsEnvironment);

// Polls until the condition holds; false after the time-out.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace pellora::test
