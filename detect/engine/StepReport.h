#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <vector>

namespace pellora::detect {

// The findings a check reports to the window, one per signal of the controller of the same
// name ("send_" plus the event name in snake case).
enum class DetectEvent {
    LocalNetworkDetectSuccess,
    LocalNetworkDetectFailed,
    JovCloudServiceHostsCannotConnect,
    DateDetectFailed,
    VirusDetectFailed,
    FirewallDetectFailed,
    UpdateProxyDetectFailed,
    RegeditDetectFailed,
    InstallFolderDetectFailed,
    EncryptDetectFailed,
    CloudServiceProcessDetectFailed,
};

// "date_detect_failed" and so on.
const char* eventName(DetectEvent event);

// What one check found, in the order it found it: detect-log lines and events. The controller
// replays it: each line into the detect log, each event as its signal.
class StepReport {
public:
    struct Item {
        bool isEvent = false;
        DetectEvent event = DetectEvent::LocalNetworkDetectSuccess;
        QString line;

        bool operator==(const Item& other) const {
            return isEvent == other.isEvent && (isEvent ? event == other.event : line == other.line);
        }
    };

    StepReport& line(const QString& text);
    StepReport& event(DetectEvent event);
    StepReport& append(const StepReport& other);

    const std::vector<Item>& items() const { return items_; }
    bool isEmpty() const { return items_.empty(); }
    QStringList lines() const;
    std::vector<DetectEvent> events() const;
    // One entry per item: the line, or "send_" plus the event name; for diagnostics and tests.
    QStringList describe() const;

private:
    std::vector<Item> items_;
};

}  // namespace pellora::detect

Q_DECLARE_METATYPE(pellora::detect::StepReport)
