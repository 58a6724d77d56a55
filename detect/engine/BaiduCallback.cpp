/*
 * Turns the outcome of a probe into one event and one log line, in that order, and passes them
 * straight to the continuation. Nothing is remembered, so a second outcome would report again.
 */
#include "engine/BaiduCallback.h"

namespace pellora::detect {

BaiduCallback::BaiduCallback(const QString& secondReferenceUrl, Continue next)
    : url_(secondReferenceUrl), next_(std::move(next)) {}

void BaiduCallback::onSuccess() {
    if (next_) {
        next_(StepReport()
                  .event(DetectEvent::LocalNetworkDetectSuccess)
                  .line(QString::fromUtf8("可连接到") + url_));
    }
}

void BaiduCallback::onFailed(const QString& error) {
    if (next_) {
        next_(StepReport()
                  .event(DetectEvent::LocalNetworkDetectFailed)
                  .line(QString::fromUtf8("无法连接到") + url_ + " : " + error));
    }
}

}  // namespace pellora::detect
