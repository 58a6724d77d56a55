#pragma once

#include <QObject>

#include "pellora/INimbCallback.h"
#include "pellora/Session.h"

namespace pellora::detect {

// Receives the kit's answer to a test sign-in on a kit worker thread and passes it on as a
// signal, which reaches the controller on its own thread. What the answer holds is not looked at.
class LoginCallback : public QObject, public INimbCallback<Session> {
    Q_OBJECT
public:
    // Connects both signals to the controller's rece_login_success and rece_login_failed.
    LoginCallback(QObject* controller, bool isProxy);

    bool isProxy() const { return isProxy_; }

    bool isCanceled() override { return false; }
    void onSuccessed(const Session& session) override;
    void onFailed(int code, const std::string& result, const std::string& message) override;

Q_SIGNALS:
    void send_login_success(bool isProxy);
    void send_login_failed(bool isProxy);

private:
    const bool isProxy_;
};

}  // namespace pellora::detect
