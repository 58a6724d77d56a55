// What a host's release of the module means for the requests it makes afterwards, seen by the
// service: nothing more is sent, and no answer reaches the host.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "api/NimbModule.h"
#include "core/task/TaskPoolRegistry.h"
#include "support/FreshProcess.h"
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

}  // namespace
}  // namespace pellora
