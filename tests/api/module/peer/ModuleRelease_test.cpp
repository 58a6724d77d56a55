// What a host's release of the module means for the requests it makes afterwards, seen by the
// service: nothing more is sent, and no answer reaches the host; and for the task that failed just
// before: its lines reach the log file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "api/NimbModule.h"
#include "core/task/TaskPoolRegistry.h"
#include "pellora/Session.h"
#include "support/AccountStandIn.h"
#include "support/FixedServers.h"
#include "support/FreshProcess.h"
#include "support/PeerProcess.h"
#include "support/ShapeTable.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

std::shared_ptr<test::Recorder<NoticeConfig>> recorder(test::Delivery& delivery) {
    return std::make_shared<test::Recorder<NoticeConfig>>(
        delivery, [](const NoticeConfig& config) { return "result " + std::to_string(config.result); });
}

TEST(ModuleRelease, ATaskSubmittedAfterReleaseNeverReachesItsCallback) {
    test::expectInFreshProcess([]() -> std::string {
        test::StandInService service;
        service.route(
            "GET", "/p/setting",
            [](const test::RecordedRequest&) {
                return test::StandInAnswer::json(R"({"result":0,"values":{}})");
            },
            test::StandInService::Auth::Unsigned);
        const test::TestDeployment deployment(
            {{"tls/ca_bundle", test::TestCa::instance().caFile()},
             {"hosts/notice", "127.0.0.1:" + std::to_string(service.port())}});
        const Session session("a", "k", "sid-1", "u-1");
        INimbModule* module = GetNimbModule();
        const std::unique_ptr<INimbNotice> notice = module->createNotice();

        // While the kit runs, the same request is answered.
        test::Delivery before;
        auto first = recorder(before);
        notice->getNoticeApi()->getNoticeConfig(session, 1, "g", "k", first);
        if (before.wait() != "result 0") {
            return "no answer while the kit ran";
        }

        if (!module->release()) {
            return "the release did not shut the kit down";
        }
        test::Delivery after;
        auto second = recorder(after);
        notice->getNoticeApi()->getNoticeConfig(session, 1, "g", "k", second);
        // The task is queued and runs its course on the general pool; wait until it has.
        if (!TaskPoolRegistry::instance().waitForIdle(std::chrono::seconds(60))) {
            return "the task pools did not come to rest";
        }
        if (after.count() != 0) {
            return "the callback received: " + after.wait();
        }
        if (service.requestCount() != 1) {
            return "the service received " + std::to_string(service.requestCount()) + " requests";
        }
        return std::string();
    });
}

// A sign-in's callback that holds its pool thread in onFailed until the host has begun to release
// the kit: what the task does after onFailed (its failure lines, its log block) happens only once the
// pools are stopping, as with a host that releases the kit as soon as it hears of the failure.
class FailureThenRelease : public INimbCallback<Session> {
public:
    bool isCanceled() override { return false; }
    void onSuccessed(const Session&) override { failed_.set_value("signed in"); }
    void onFailed(int code, const std::string& result, const std::string&) override {
        failed_.set_value(std::to_string(code) + " " + result);
        // Bounded, so that a release that never comes fails the test rather than hanging it.
        for (int i = 0; i < 6000 && !TaskPoolRegistry::isStopped(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::future<std::string> failure() { return failed_.get_future(); }

private:
    std::promise<std::string> failed_;
};

TEST(ModuleRelease, AReleaseRightAfterAFailedSigninStillWritesItsLogLines) {
    test::expectInFreshProcess([]() -> std::string {
        const QTemporaryDir work;
        test::StandInService service;
        const test::TestDeployment deployment({{"tls/ca_bundle", test::TestCa::instance().caFile()}});
        test::AccountStandIn accounts(service, test::TestDeployment::defaults()["account/access_id"],
                                      test::TestDeployment::defaults()["account/secret_key"]);
        accounts.addAccount({"ann@pellora.test", "the right one", "10001", "Ann", "13800000000"});
        INimbModule* module = GetNimbModule();
        INimbConfig* config = module->getConfig();
        config->setWorkFolder(work.path().toStdString());
        config->setInfoCollectEnabled(false);
        const auto server = std::make_shared<test::FixedAccountServer>(service.url());
        config->setAccountContext(server);
        const std::unique_ptr<INimbAccount> account = module->createAccount();

        const auto callback = std::make_shared<FailureThenRelease>();
        std::future<std::string> failure = callback->failure();
        account->getLoginApi()->signin("ann@pellora.test", "a wrong one", callback);
        if (failure.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            return "no answer to the sign-in";
        }
        const std::string outcome = failure.get();
        if (outcome != "403 WrongPassword") {
            return "the sign-in ended with " + outcome;
        }
        if (!module->release()) {
            return "the release did not shut the kit down";
        }
        const QDir folder(work.filePath("pelloralog"));
        const QFileInfoList logs = folder.entryInfoList({"*.log"}, QDir::Files);
        if (logs.isEmpty()) {
            return "no log file after the release";
        }
        const std::string log = test::readTextFile(logs.front().filePath().toStdString());
        for (const char* line : {"-->task [", "(task_account)", "/api/signin", "-FAIL-", "<--task ["}) {
            if (log.find(line) == std::string::npos) {
                return std::string("the log holds no ") + line + ":\n" + log;
            }
        }
        return std::string();
    });
}

}  // namespace
}  // namespace pellora
