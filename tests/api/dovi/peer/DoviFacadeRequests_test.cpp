// Requests of the document facade's clients outlive the facade.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "api/NimbDovi.h"
#include "api/dovi/peer/DoviShapes.h"
#include "support/FixedServers.h"

namespace pellora::test {
namespace {

TEST(DoviFacadeRequests, ARequestIsAnsweredAfterItsFacadeWasDeleted) {
    StandInService service;
    TestDeployment deployment{{{"tls/ca_bundle", TestCa::instance().caFile()}}};
    auto context = std::make_shared<FixedDoviServers>(service.url());
    NimbConfig::instance().setDoviContext(context);
    service.addKeyPair(kShapeSession.getKeyPair().getAccessId(), kShapeSession.getKeyPair().getSecretKey());
    // The answer waits until the facade is gone.
    std::promise<void> facadeDeleted;
    std::shared_future<void> deleted = facadeDeleted.get_future().share();
    service.route("GET", "/api/v3/links/create_info", [deleted](const RecordedRequest&) {
        deleted.wait();
        return StandInAnswer::json(R"({"created":2,"limit":50})");
    });

    Delivery delivery;
    auto callback = recorder<CreateInfo>(delivery);
    auto facade = std::make_unique<NimbDovi>();
    facade->getV3LinksApi()->getCreateInfo(kShapeSession, callback);
    // Without this wait the facade could be gone before the request had reached the server, and
    // the case under test would not be reached.
    ASSERT_TRUE(service.waitForRequests(1));
    facade.reset();
    facadeDeleted.set_value();

    EXPECT_EQ(delivery.wait(), "created=2 limit=50");
    EXPECT_EQ(service.lastRequest().checkFailure, "");
    NimbConfig::instance().setDoviContext(std::weak_ptr<INimbDoviContext>());
}

}  // namespace
}  // namespace pellora::test
