#include "core/platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <cstdlib>

#include "core/config/DeploymentSettings.h"

namespace pellora {

namespace {

bool isHive(const QString& part) {
    static const QStringList shortNames = {"HKCU", "HKLM", "HKCR", "HKU", "HKCC"};
    return part.startsWith("HKEY_", Qt::CaseInsensitive) || shortNames.contains(part, Qt::CaseInsensitive);
}

// The settings key of a value: exact when present, else the first key that differs only in case.
QString findKey(const QSettings& settings, const std::string& keyPath, const std::string& valueName) {
    const QString key = QString::fromStdString(RegistryStore::groupPath(keyPath) + "/" + valueName);
    if (settings.contains(key)) {
        return key;
    }
    const QStringList keys = settings.allKeys();
    for (const QString& candidate : keys) {
        if (candidate.compare(key, Qt::CaseInsensitive) == 0) {
            return candidate;
        }
    }
    return QString();
}

bool readableFile(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    return file.isFile() && file.isReadable();
}

}  // namespace

RegistryStore::RegistryStore(std::string filePath) : filePath_(std::move(filePath)) {}

RegistryStore RegistryStore::current() {
    return RegistryStore(defaultFilePath());
}

std::string RegistryStore::defaultFilePath() {
    const std::string configured = DeploymentSettings::current()->registryFile();
    if (!configured.empty()) {
        return configured;
    }
    // XDG asks to ignore a relative value.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    QString folder = configHome && QDir::isAbsolutePath(QString::fromLocal8Bit(configHome))
                         ? QString::fromLocal8Bit(configHome)
                         : QDir::homePath() + "/.config";
    return (folder + "/pellora/registry.ini").toStdString();
}

std::string RegistryStore::groupPath(const std::string& keyPath) {
    QStringList parts =
        QString::fromStdString(keyPath).split(QRegularExpression("[\\\\/]"), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && isHive(parts.front())) {
        parts.removeFirst();
    }
    return parts.join('/').toStdString();
}

std::optional<long long> RegistryStore::readInt(const std::string& keyPath,
                                                const std::string& valueName) const {
    if (!readableFile(filePath_)) {
        return std::nullopt;
    }
    const QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    const QString key = findKey(settings, keyPath, valueName);
    if (key.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const long long value = settings.value(key).toString().trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

std::optional<std::string> RegistryStore::readString(const std::string& keyPath,
                                                     const std::string& valueName) const {
    if (!readableFile(filePath_)) {
        return std::nullopt;
    }
    const QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    const QString key = findKey(settings, keyPath, valueName);
    if (key.isEmpty()) {
        return std::nullopt;
    }
    // Unquoted values with commas come back as lists; the registry knows only the whole text.
    const QVariant value = settings.value(key);
    const QString text =
        value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
    return text.toStdString();
}

bool RegistryStore::writeInt(const std::string& keyPath, const std::string& valueName, long long value) {
    return writeString(keyPath, valueName, std::to_string(value));
}

bool RegistryStore::writeString(const std::string& keyPath, const std::string& valueName,
                                const std::string& value) {
    QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    QString key = findKey(settings, keyPath, valueName);
    if (key.isEmpty()) {
        key = QString::fromStdString(groupPath(keyPath) + "/" + valueName);
    }
    settings.setValue(key, QString::fromStdString(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool RegistryStore::removeValue(const std::string& keyPath, const std::string& valueName) {
    QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    const QString key = findKey(settings, keyPath, valueName);
    if (key.isEmpty()) {
        return true;
    }
    settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::optional<long long> readRegistryInt(const std::string& keyPath, const std::string& valueName) {
    return RegistryStore::current().readInt(keyPath, valueName);
}

std::optional<std::string> readRegistryString(const std::string& keyPath, const std::string& valueName) {
    return RegistryStore::current().readString(keyPath, valueName);
}

bool writeRegistryInt(const std::string& keyPath, const std::string& valueName, long long value) {
    return RegistryStore::current().writeInt(keyPath, valueName, value);
}

}  // namespace pellora
