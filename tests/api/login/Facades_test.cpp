/*
 * Checks the identity of the objects behind the two facades: repeated getter calls return the same
 * pointers, two account facades share no API at the same position, and a facade can be deleted
 * through its interface.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "api/NimbAccount.h"
#include "api/NimbNotice.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

TEST(FacadeTest, AccountFacadeHandsOutItsOwnFiveApis) {
    test::TestDeployment deployment;
    NimbAccount first;
    NimbAccount second;
    // Stored as const void*, pointers to different API types fit in one vector, and the index
    // printed on a failure names the getter by its place here.
    const auto apis = [](NimbAccount& facade) {
        return std::vector<const void*>{facade.getLoginApi(), facade.getQueryApi(), facade.getThirdApi(),
                                        facade.getUpdateApi(), facade.getOAuthApi()};
    };
    const std::vector<const void*> own = apis(first);
    EXPECT_EQ(own, apis(first)) << "the same pointers on every call";
    const std::vector<const void*> others = apis(second);
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_NE(own[i], nullptr) << i;
        EXPECT_NE(own[i], others[i]) << i;
    }
    std::unique_ptr<INimbAccount> owned = std::make_unique<NimbAccount>();  // deleted through the interface
    EXPECT_NE(owned->getOAuthApi(), nullptr);
}

TEST(FacadeTest, NoticeFacadeHandsOutOneApiObject) {
    test::TestDeployment deployment;
    auto facade = std::make_unique<NimbNotice>();
    INimbNoticeApi* api = facade->getNoticeApi();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api, facade->getNoticeApi());
    // Casting first gives both sides one type, so a base-class address adjustment cannot upset the
    // comparison.
    EXPECT_EQ(api, static_cast<INimbNoticeApi*>(facade->getNoticeApiObject()));
    std::unique_ptr<INimbNotice> owned = std::move(facade);  // deleted through the interface
}

}  // namespace
}  // namespace pellora
