#include "core/util/TimePoint.h"

#include "core/util/TextUtil.h"

namespace pellora {

TimePoint::TimePoint() : stamp_(QDateTime::currentDateTime()) {}

TimePoint::TimePoint(const QDateTime& stamp) : stamp_(stamp) {}

void TimePoint::reset() {
    stamp_ = QDateTime::currentDateTime();
}

std::string TimePoint::toString() const {
    // Qt 6 renders "z" as a decimal fraction ("045", "5"); the log keeps the plain millisecond count.
    const QString text =
        stamp_.toString(QStringLiteral("yy-MM-dd HH:mm:ss.")) + QString::number(stamp_.time().msec());
    const QByteArray local = text.toLocal8Bit();
    return std::string(local.constData(), static_cast<size_t>(local.size()));
}

std::string TimePoint::elapsedTo(const TimePoint& later) const {
    std::string text;
    const qint64 days = stamp_.date().daysTo(later.stamp_.date());
    if (days > 0) {
        text += "day_passed:" + pellora::toString(static_cast<long long>(days)) + ",";
    }
    text += pellora::toString(static_cast<long long>(stamp_.msecsTo(later.stamp_)));
    return text;
}

}  // namespace pellora
