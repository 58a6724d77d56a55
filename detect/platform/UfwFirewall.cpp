#include "platform/UfwFirewall.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <optional>

#include "platform/FixedCommand.h"

namespace pellora::detect {

namespace {

// What systemd's "is-active" answered: true for a running service, false for one that is not;
// none for an answer that says neither.
std::optional<bool> isActive(const QByteArray& answer) {
    const QByteArray state = answer.split('\n').value(0).trimmed();
    if (state == "active" || state == "reloading") {
        return true;
    }
    if (state == "inactive" || state == "failed" || state == "deactivating") {
        return false;
    }
    return std::nullopt;
}

}  // namespace

UfwFirewall::UfwFirewall(const QString& rootFolder, const QString& systemctl, int timeoutMs)
    : settingsFile_(QDir(rootFolder).filePath(QString::fromLatin1(kSettingsFile))),
      systemctl_(systemctl),
      timeoutMs_(timeoutMs) {}

int UfwFirewall::profileState(FirewallProfile) {
    QFile settings(settingsFile_);
    if (!settings.open(QIODevice::ReadOnly)) {
        return -1;
    }
    if (!isEnabled(settings.read(64 * 1024))) {
        return 0;
    }
    const std::optional<CommandAnswer> answer =
        runFixedCommand(systemctl_, {"is-active", "ufw.service"}, timeoutMs_);
    const std::optional<bool> active = answer ? isActive(answer->output) : std::nullopt;
    return active.value_or(true) ? 1 : 0;
}

bool UfwFirewall::isEnabled(const QByteArray& settings) {
    bool enabled = false;
    for (const QByteArray& line : settings.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.contains('=')) {
            continue;
        }
        const qsizetype equals = entry.indexOf('=');
        // A comment ("# ENABLED=yes") names no key.
        if (entry.left(equals).trimmed() != "ENABLED") {
            continue;
        }
        QByteArray value = entry.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        }
        // The last setting counts, as when the file is read as shell variables.
        enabled = value.toLower() == "yes";
    }
    return enabled;
}

}  // namespace pellora::detect
