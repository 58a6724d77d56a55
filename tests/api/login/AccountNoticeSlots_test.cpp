// The account and notice facades and their clients as a host binary calls them: through virtual
// slots in a fixed order, which a reordering in a header would shift without any other test
// noticing.
#include <gtest/gtest.h>

#include "api/NimbAccount.h"
#include "api/NimbNotice.h"
#include "support/VirtualSlots.h"

namespace pellora {
namespace {

using test::expectConsecutiveSlots;
using test::slotOf;

// The order of the list is itself the expectation: each getter must take the slot right after the
// one named before it. Compare a failure with the header first, since callers that are already
// built rely on this order and rearranging the list would merely hide the shift.
TEST(AccountNoticeSlots, AccountFacadeGettersInTheOrderOfCreation) {
    expectConsecutiveSlots({slotOf(&INimbAccount::getLoginApi), slotOf(&INimbAccount::getQueryApi),
                            slotOf(&INimbAccount::getThirdApi), slotOf(&INimbAccount::getUpdateApi),
                            slotOf(&INimbAccount::getOAuthApi)});
}

// Slots are counted within one interface, so each client gets a check of its own and nothing is
// implied about the order between clients.
TEST(AccountNoticeSlots, EveryAccountClientsOperationsInTheirOrder) {
    expectConsecutiveSlots({
        slotOf(&IAccountLoginApi::serverOk),
        slotOf(&IAccountLoginApi::signin),
        slotOf(&IAccountLoginApi::deleteSession),
        slotOf(&IAccountLoginApi::getAuthedUsers),
        slotOf(&IAccountLoginApi::bindAccount),
        slotOf(&IAccountLoginApi::selectUser),
        slotOf(&IAccountLoginApi::appLogin),
        slotOf(&IAccountLoginApi::verifyAccount),
        slotOf(&IAccountLoginApi::verifyOAuth),
        slotOf(&IAccountLoginApi::getTwiceVerifyStatus),
        slotOf(&IAccountLoginApi::getWechatRemminde),
        slotOf(&IAccountLoginApi::sendSms),
        slotOf(&IAccountLoginApi::verifySms),
    });
    // getAuthedUsers is declared by this interface as well as by the login one. The class in the
    // member pointer decides which table is meant, so the two entries are independent.
    expectConsecutiveSlots({
        slotOf(&IAccountQueryApi::getAvatarUpToken),
        slotOf(&IAccountQueryApi::getAvatarS3AuthInfo),
        slotOf(&IAccountQueryApi::getSessionRedirectUrl),
        slotOf(&IAccountQueryApi::getMyProfile),
        slotOf(&IAccountQueryApi::getUserInfo),
        slotOf(&IAccountQueryApi::getCompanyName),
        slotOf(&IAccountQueryApi::getBindPhoneEmail),
        slotOf(&IAccountQueryApi::getVipInfo),
        slotOf(&IAccountQueryApi::getMyVips),
        slotOf(&IAccountQueryApi::getSpaceInfo),
        slotOf(&IAccountQueryApi::getBindStatus),
        slotOf(&IAccountQueryApi::getBindEmail),
        slotOf(&IAccountQueryApi::getBindPhone),
        slotOf(&IAccountQueryApi::checkBind),
        slotOf(&IAccountQueryApi::getSessionDetail),
        slotOf(&IAccountQueryApi::getSession),
        slotOf(&IAccountQueryApi::forkSession),
        slotOf(&IAccountQueryApi::getIdentifyStatus),
        slotOf(&IAccountQueryApi::getUnRegisterInfo),
        slotOf(&IAccountQueryApi::getAuthedUsers),
        slotOf(&IAccountQueryApi::checkAuth),
    });
    expectConsecutiveSlots({
        slotOf(&IAccountThirdApi::exchangeSession),
        slotOf(&IAccountThirdApi::getOAuthUrl),
        slotOf(&IAccountThirdApi::oauthMobileLogin),
        slotOf(&IAccountThirdApi::oauthBind),
        slotOf(&IAccountThirdApi::oauthNickname),
    });
    // Neighbouring operations such as updateNickname and updateContact are easy to swap in a
    // header without a compile error in code that calls them by name, which is why their positions
    // are spelled out.
    expectConsecutiveSlots({
        slotOf(&IAccountUpdateApi::updateAvatar),
        slotOf(&IAccountUpdateApi::updateNickname),
        slotOf(&IAccountUpdateApi::updateContact),
        slotOf(&IAccountUpdateApi::updateSex),
        slotOf(&IAccountUpdateApi::updateJob),
        slotOf(&IAccountUpdateApi::updateBirthTime),
        slotOf(&IAccountUpdateApi::sendBindPhoneSms),
        slotOf(&IAccountUpdateApi::bindPhone),
        slotOf(&IAccountUpdateApi::bindEmail),
    });
    expectConsecutiveSlots({slotOf(&IAccountOAuthApi::oauthRegister),
                            slotOf(&IAccountOAuthApi::getOAuthToken),
                            slotOf(&IAccountOAuthApi::refreshOAuthToken)});
}

TEST(AccountNoticeSlots, NoticeFacadeThenItsObjectGetterAndTheNoticeOperations) {
    // getNoticeApiObject belongs to the concrete class and not to the interface. A virtual method
    // that a derived class adds is placed after those it inherits, so it must follow getNoticeApi
    // directly; a new method in the interface would push it back.
    expectConsecutiveSlots({slotOf(&INimbNotice::getNoticeApi), slotOf(&NimbNotice::getNoticeApiObject)});
    expectConsecutiveSlots(
        {slotOf(&INimbNoticeApi::getNoticeConfig), slotOf(&INimbNoticeApi::setNoticeConfig)});
}

}  // namespace
}  // namespace pellora
