#pragma once

#include <QObject>
#include <QThreadPool>
#include <memory>

#include "engine/DetectSettings.h"
#include "engine/StepReport.h"

namespace pellora::detect {

class ISystemClock;
class NetworkTime;

// The date check of a run: the network time against the system's date (the calendar date in UTC;
// the time of day does not count), and the clock set to the network time when they differ. The
// queries run on a worker thread; the report comes back as a signal.
class DateCheck : public QObject {
    Q_OBJECT
public:
    DateCheck(const DetectSettings::Time& settings, std::shared_ptr<ISystemClock> clock,
              QObject* parent = nullptr);
    // Waits for a check still running.
    ~DateCheck() override;

    // False when a check is still running.
    bool start();
    bool isRunning() const { return running_; }

    // The check itself, blocking.
    static StepReport detectDate(const NetworkTime& time, ISystemClock& clock);

Q_SIGNALS:
    void finished(const StepReport& report);

private:
    DetectSettings::Time settings_;
    std::shared_ptr<ISystemClock> clock_;
    bool running_ = false;
    QThreadPool worker_;
};

}  // namespace pellora::detect
