/*
 * Runs the blocking date comparison on a pool thread and brings its report back through a queued
 * call. running_ changes only in start and that queued call, so it needs no lock while start is
 * called on the object's own thread.
 */
#include "engine/DateCheck.h"

#include "engine/NetworkTime.h"
#include "platform/ISystemClock.h"

namespace pellora::detect {

DateCheck::DateCheck(const DetectSettings::Time& settings, std::shared_ptr<ISystemClock> clock,
                     QObject* parent)
    : QObject(parent), settings_(settings), clock_(std::move(clock)) {
    qRegisterMetaType<StepReport>();
    worker_.setMaxThreadCount(1);
}

DateCheck::~DateCheck() {
    // The task uses this to post its report, so the object must outlive it.
    worker_.waitForDone();
}

bool DateCheck::start() {
    if (running_) {
        return false;
    }
    running_ = true;
    worker_.start([this, time = NetworkTime(settings_), clock = clock_] {
        const StepReport report = detectDate(time, *clock);
        QMetaObject::invokeMethod(
            this,
            [this, report] {
                // Cleared before the signal, so a directly connected slot can call start again.
                running_ = false;
                Q_EMIT finished(report);
            },
            Qt::QueuedConnection);
    });
    return true;
}

StepReport DateCheck::detectDate(const NetworkTime& time, ISystemClock& clock) {
    QDateTime network;
    QDateTime local;
    if (!time.getNetworkTime(network)) {
        return StepReport()
            .event(DetectEvent::DateDetectFailed)
            .line(QString::fromUtf8("无法获取到网络时间"));
    }
    if (!getLocalSystemTime(clock, local)) {
        return StepReport()
            .event(DetectEvent::DateDetectFailed)
            .line(QString::fromUtf8("无法获取本地系统时间"));
    }
    // 23:59 and 00:01 UTC the next day count as different, though two minutes apart; 00:01 and
    // 23:59 of one day match.
    if (network.toUTC().date() == local.toUTC().date()) {
        return StepReport().line(QString::fromUtf8("系统时间与网络时间一致"));
    }
    if (syncSystemTime(time, clock)) {
        return StepReport().line(QString::fromUtf8("系统时间与网络时间不一致，已经修正为网络时间"));
    }
    return StepReport()
        .event(DetectEvent::DateDetectFailed)
        .line(QString::fromUtf8("系统时间与网络时间不一致，未能修正系统时间"));
}

}  // namespace pellora::detect
