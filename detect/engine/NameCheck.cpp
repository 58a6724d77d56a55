/*
 * Resolves the hosts of a list of addresses one at a time and compares the answers with the
 * addresses expected for each. start() resets the state and calls lookupNext(), which begins one
 * asynchronous lookup; lookedUp() adds the verdict of judge() to report_ and calls lookupNext()
 * again, until pending_ is empty and the report is sent. The members carry the state between these
 * callbacks.
 */
#include "engine/NameCheck.h"

#include <QHostAddress>
#include <QUrl>

#include "engine/Diagnostics.h"

namespace pellora::detect {

NameCheck::NameCheck(QObject* parent) : QObject(parent) {
    qRegisterMetaType<StepReport>();
}

NameCheck::~NameCheck() = default;

// A lookup still running is not aborted (Qt would leak its receiver): its result is recognised by
// its id and dropped.
void NameCheck::start(const QStringList& urls, const QMap<QString, QStringList>& expected) {
    ++generation_;
    // Without an address to check no new id replaces this one, and a late result of the earlier
    // check then matches nothing.
    lookupId_ = -1;
    pending_.clear();
    for (const QString& url : urls) {
        if (expected.contains(url)) {
            pending_ << url;
        }
    }
    expected_ = expected;
    report_ = StepReport();
    lookupNext();
}

void NameCheck::lookupNext() {
    if (pending_.isEmpty()) {
        lookupId_ = -1;
        // Always through the event loop, so the report never arrives inside start().
        QMetaObject::invokeMethod(
            this,
            [this, report = report_, generation = generation_] {
                // A start() between queueing and delivery drops the report: queued under
                // generation 1, it finds 2 here.
                if (generation == generation_) {
                    Q_EMIT finished(report);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    current_ = pending_.takeFirst();
    // The host itself, never the port or path that follow it.
    ++lookupsInFlight_;
    lookupId_ = QHostInfo::lookupHost(QUrl(current_).host(), this, &NameCheck::lookedUp);
}

void NameCheck::lookedUp(const QHostInfo& info) {
    // Counted before the id is compared, since a dropped result also ends a lookup; otherwise
    // isRunning() would stay true after a check was given up.
    --lookupsInFlight_;
    if (info.lookupId() != lookupId_) {
        return;
    }
    report_.append(judge(current_, info, expected_.value(current_)));
    lookupNext();
}

StepReport NameCheck::judge(const QString& url, const QHostInfo& info, const QStringList& expected) {
    if (info.error() != QHostInfo::NoError) {
        qCDebug(detectDiagnostics) << "Lookup failed:" << info.errorString();
        return StepReport();
    }
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress& address : addresses) {
        const auto protocol = address.protocol();
        if (protocol != QAbstractSocket::IPv4Protocol && protocol != QAbstractSocket::IPv6Protocol) {
            continue;
        }
        for (const QString& candidate : expected) {
            if (address.isEqual(QHostAddress(candidate.trimmed()), QHostAddress::StrictConversion)) {
                return StepReport().line(url + QString::fromUtf8("无DNS污染"));
            }
        }
    }
    return StepReport()
        .event(DetectEvent::JovCloudServiceHostsCannotConnect)
        .line(url + QString::fromUtf8("有DNS污染"));
}

}  // namespace pellora::detect
