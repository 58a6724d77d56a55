#include <gtest/gtest.h>

#include <memory>

#include "api/NimbAccount.h"
#include "api/NimbNotice.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

TEST(FacadeTest, AccountFacadeHandsOutItsOwnLoginApiAndNullForClientsNotBuiltYet) {
    test::TestDeployment deployment;
    NimbAccount first;
    NimbAccount second;
    ASSERT_NE(first.getLoginApi(), nullptr);
    EXPECT_EQ(first.getLoginApi(), first.getLoginApi());
    EXPECT_NE(first.getLoginApi(), second.getLoginApi());
    EXPECT_EQ(first.getQueryApi(), nullptr);
    EXPECT_EQ(first.getThirdApi(), nullptr);
    EXPECT_EQ(first.getUpdateApi(), nullptr);
    EXPECT_EQ(first.getOAuthApi(), nullptr);
}

TEST(FacadeTest, NoticeFacadeHandsOutOneApiObject) {
    test::TestDeployment deployment;
    auto facade = std::make_unique<NimbNotice>();
    INimbNoticeApi* api = facade->getNoticeApi();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api, facade->getNoticeApi());
    EXPECT_EQ(api, static_cast<INimbNoticeApi*>(facade->getNoticeApiObject()));
    std::unique_ptr<INimbNotice> owned = std::move(facade);  // deleted through the interface
}

}  // namespace
}  // namespace pellora
