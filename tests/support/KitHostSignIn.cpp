#include <memory>
#include <string>
#include <utility>

#include "support/KitAnswer.h"
#include "support/KitHost.h"

// KitHost's sign-in, in a source of its own: it copies the session through the kit's exported
// class, so only a host that signs in this way has to link the kit.
namespace pellora::test {

KitSignin KitHost::signIn(const std::string& account, const std::string& password,
                          std::chrono::milliseconds limit) {
    std::unique_ptr<INimbAccount> facade = module_->createAccount();
    auto callback = std::make_shared<ValueAnswer<Session>>(limit, "signed in");
    facade->getLoginApi()->signin(account, password, callback);
    std::string outcome = callback->answer.wait();
    // Without an answer the kit may still be writing the value.
    Session session = outcome == "signed in" ? callback->value : Session();
    return {std::move(outcome), std::move(session)};
}

}  // namespace pellora::test
