#include "engine/LoginCallback.h"

namespace pellora::detect {

LoginCallback::LoginCallback(QObject* controller, bool isProxy) : isProxy_(isProxy) {
    // Automatic connections: queued from the kit's threads, so the slots run on the controller's.
    connect(this, SIGNAL(send_login_success(bool)), controller, SLOT(rece_login_success(bool)));
    connect(this, SIGNAL(send_login_failed(bool)), controller, SLOT(rece_login_failed(bool)));
}

void LoginCallback::onSuccessed(const Session&) {
    Q_EMIT send_login_success(isProxy_);
}

void LoginCallback::onFailed(int, const std::string&, const std::string&) {
    Q_EMIT send_login_failed(isProxy_);
}

}  // namespace pellora::detect
