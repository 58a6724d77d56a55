#include "core/util/TimePoint.h"

#include "core/util/TextUtil.h"

namespace pellora {

TimePoint::TimePoint() : msecs_(QDateTime::currentMSecsSinceEpoch()) {}

TimePoint::TimePoint(const QDateTime& stamp) : given_(stamp), isGiven_(true) {}

void TimePoint::reset() {
    msecs_ = QDateTime::currentMSecsSinceEpoch();
    given_ = QDateTime();
    isGiven_ = false;
}

QDateTime TimePoint::getDateTime() const {
    return isGiven_ ? given_ : QDateTime::fromMSecsSinceEpoch(msecs_);
}

std::string TimePoint::toString() const {
    // Qt 6 renders "z" as a decimal fraction ("045", "5"); the log keeps the plain millisecond count.
    const QDateTime stamp = getDateTime();
    const QString text =
        stamp.toString(QStringLiteral("yy-MM-dd HH:mm:ss.")) + QString::number(stamp.time().msec());
    const QByteArray local = text.toLocal8Bit();
    return std::string(local.constData(), static_cast<size_t>(local.size()));
}

std::string TimePoint::elapsedTo(const TimePoint& later) const {
    std::string text;
    const QDateTime from = getDateTime();
    const QDateTime to = later.getDateTime();
    const qint64 days = from.date().daysTo(to.date());
    if (days > 0) {
        text += "day_passed:" + pellora::toString(static_cast<long long>(days)) + ",";
    }
    text += pellora::toString(static_cast<long long>(from.msecsTo(to)));
    return text;
}

}  // namespace pellora
