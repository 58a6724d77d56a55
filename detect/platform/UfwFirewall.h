#pragma once

#include <QByteArray>
#include <QString>

#include "platform/IFirewall.h"

namespace pellora::detect {

// The firewall as ufw keeps it, in what every user may read: its settings file says whether ufw
// loads its rules when its service starts ("ENABLED=yes"), and systemd says whether that service
// is active (stopping it takes the rules away). On: enabled and the service active, or enabled
// where systemd cannot be asked; off: not enabled, or the service not active; -1 when ufw is not
// installed or its settings file cannot be read. Every profile reads the same state.
class UfwFirewall : public IFirewall {
public:
    static constexpr const char* kSettingsFile = "etc/ufw/ufw.conf";
    static constexpr const char* kDefaultSystemctl = "/usr/bin/systemctl";

    // The settings file is read below `rootFolder`.
    explicit UfwFirewall(const QString& rootFolder = QStringLiteral("/"),
                         const QString& systemctl = kDefaultSystemctl, int timeoutMs = 5000);

    int profileState(FirewallProfile profile) override;

    // Whether the text of ufw's settings file has ufw load its rules.
    static bool isEnabled(const QByteArray& settings);

private:
    QString settingsFile_;
    QString systemctl_;
    int timeoutMs_;
};

}  // namespace pellora::detect
