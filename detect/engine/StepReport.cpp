/*
 * Collects the log lines and events of a check in one list, so that their order relative to each
 * other is kept. line(), event() and append() add at the end and return the report, which lets
 * calls be chained; the remaining methods read the list in that order without changing it.
 */
#include "engine/StepReport.h"

namespace pellora::detect {

// The switch has no default, so a compiler that warns about unhandled enumerators points at an
// event added without a name here. A value outside the enumeration gives "unknown".
const char* eventName(DetectEvent event) {
    switch (event) {
        case DetectEvent::LocalNetworkDetectSuccess:
            return "local_network_detect_success";
        case DetectEvent::LocalNetworkDetectFailed:
            return "local_network_detect_failed";
        case DetectEvent::JovCloudServiceHostsCannotConnect:
            return "jov_cloud_service_hosts_cannot_connect";
        case DetectEvent::DateDetectFailed:
            return "date_detect_failed";
        case DetectEvent::VirusDetectFailed:
            return "virus_detect_failed";
        case DetectEvent::FirewallDetectFailed:
            return "firewall_detect_failed";
        case DetectEvent::UpdateProxyDetectFailed:
            return "update_proxy_detect_failed";
        case DetectEvent::RegeditDetectFailed:
            return "regedit_detect_failed";
        case DetectEvent::InstallFolderDetectFailed:
            return "install_folder_detect_failed";
        case DetectEvent::EncryptDetectFailed:
            return "encrypt_detect_failed";
        case DetectEvent::CloudServiceProcessDetectFailed:
            return "cloud_service_process_detect_failed";
    }
    return "unknown";
}

StepReport& StepReport::line(const QString& text) {
    Item item;
    item.line = text;
    items_.push_back(std::move(item));
    return *this;
}

// The line of an event item stays empty; readers must look at isEvent first to know which of the
// two fields counts.
StepReport& StepReport::event(DetectEvent event) {
    Item item;
    item.isEvent = true;
    item.event = event;
    items_.push_back(std::move(item));
    return *this;
}

StepReport& StepReport::append(const StepReport& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    return *this;
}

// Events are left out, so the position of a line here can differ from its position in items().
QStringList StepReport::lines() const {
    QStringList result;
    for (const Item& item : items_) {
        if (!item.isEvent) {
            result << item.line;
        }
    }
    return result;
}

std::vector<DetectEvent> StepReport::events() const {
    std::vector<DetectEvent> result;
    for (const Item& item : items_) {
        if (item.isEvent) {
            result.push_back(item.event);
        }
    }
    return result;
}

// A report made with line("x").event(DetectEvent::VirusDetectFailed) gives "x" and
// "send_virus_detect_failed".
QStringList StepReport::describe() const {
    QStringList result;
    for (const Item& item : items_) {
        result << (item.isEvent ? QString("send_") + eventName(item.event) : item.line);
    }
    return result;
}

}  // namespace pellora::detect
