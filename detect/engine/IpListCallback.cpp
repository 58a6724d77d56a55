/*
 * Turns a ping's result into a step report and hands it on with the untouched list of remaining
 * hosts. A failure adds an event and the error text but continues the same way as a success.
 */
#include "engine/IpListCallback.h"

namespace pellora::detect {

IpListCallback::IpListCallback(const QString& url, const QStringList& rest, Continue next)
    : url_(url), rest_(rest), next_(std::move(next)) {}

void IpListCallback::onSuccess() {
    if (next_) {
        next_(StepReport().line(QString::fromUtf8("可连接到") + url_), rest_);
    }
}

void IpListCallback::onFailed(const QString& error) {
    if (next_) {
        next_(StepReport()
                  .event(DetectEvent::JovCloudServiceHostsCannotConnect)
                  .line(QString::fromUtf8("无法连接到") + url_ + " : " + error),
              rest_);
    }
}

}  // namespace pellora::detect
