#pragma once

#include <QHostInfo>
#include <QMap>
#include <QObject>
#include <QStringList>

#include "engine/StepReport.h"

namespace pellora::detect {

// Whether the names of the cloud service's hosts resolve to addresses the service really uses.
// The lookups run off the calling thread, one host after the other in list order; the report of
// all of them comes back as one signal, in that order. A host whose lookup fails is only written
// to the diagnostic output.
class NameCheck : public QObject {
    Q_OBJECT
public:
    explicit NameCheck(QObject* parent = nullptr);
    ~NameCheck() override;

    // Checks each address of the list that has expected addresses in the map; a check still
    // running is given up.
    void start(const QStringList& urls, const QMap<QString, QStringList>& expected);
    // A check, or a lookup of a check given up, is still under way.
    bool isRunning() const { return lookupId_ >= 0 || lookupsInFlight_ > 0; }

    // The finding for one looked-up host; empty when the lookup failed.
    static StepReport judge(const QString& url, const QHostInfo& info, const QStringList& expected);

Q_SIGNALS:
    void finished(const StepReport& report);

private:
    void lookupNext();
    void lookedUp(const QHostInfo& info);

    QStringList pending_;
    QMap<QString, QStringList> expected_;
    QString current_;
    StepReport report_;
    int lookupId_ = -1;
    int lookupsInFlight_ = 0;
    // Counts the checks started, so that the report of one given up is never delivered.
    int generation_ = 0;
};

}  // namespace pellora::detect
