/*
 * Maps registry-style key paths and value names onto entries of one ini file, read and written
 * through QSettings. Each operation opens the file afresh, and findKey settles which stored
 * spelling of a key it works on. QSettings drops the quotes that mark a number-like text, so the
 * changing operations note those texts first, sync, and then have the quotes put back in the file.
 * The free functions at the end build a store for the current settings on each call.
 */
#include "core/platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <cstdlib>

#include "core/config/DeploymentSettings.h"
#include "core/platform/IniQuotedTexts.h"

namespace pellora {

namespace {

// Case is ignored, so "hklm" and "hkey_local_machine" both count as hives.
bool isHive(const QString& part) {
    // Never destroyed: tasks the module drains at exit or unload still read it.
    static const auto* shortNames = new QStringList{"HKCU", "HKLM", "HKCR", "HKU", "HKCC"};
    return part.startsWith("HKEY_", Qt::CaseInsensitive) || shortNames->contains(part, Qt::CaseInsensitive);
}

// The settings key of a value: exact when present, else the first key that differs only in case.
QString findKey(const QSettings& settings, const std::string& keyPath, const std::string& valueName) {
    const QString key = QString::fromStdString(RegistryStore::groupPath(keyPath) + "/" + valueName);
    if (settings.contains(key)) {
        return key;
    }
    // The whole path is compared, so the groups may differ in case as well as the value name. The
    // stored spelling is returned, and callers use it for their lookups and writes.
    const QStringList keys = settings.allKeys();
    for (const QString& candidate : keys) {
        if (candidate.compare(key, Qt::CaseInsensitive) == 0) {
            return candidate;
        }
    }
    return QString();
}

// setValue and remove only change memory. The status tells whether the file was written only once
// sync has run.
bool synced(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError;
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
    // An unset or empty variable falls back to the home folder just as a relative one does.
    QString folder = configHome && QDir::isAbsolutePath(QString::fromLocal8Bit(configHome))
                         ? QString::fromLocal8Bit(configHome)
                         : QDir::homePath() + "/.config";
    return (folder + "/pellora/registry.ini").toStdString();
}

std::string RegistryStore::groupPath(const std::string& keyPath) {
    // Empty parts are skipped, so doubled or trailing separators do no harm:
    // "HKCU\\Software//Maker\" gives "Software/Maker". Only the first part can be dropped as a
    // hive.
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
    // A quoted value is a text, whatever it holds.
    if (IniQuotedTexts::quotedKeys(QString::fromStdString(filePath_)).contains(key)) {
        return std::nullopt;
    }
    bool ok = false;
    // Base 10 is fixed, so "0x10" is no number, while "007" reads as 7. A value outside the 64-bit
    // range also clears ok and gives an empty result.
    const long long value = settings.value(key).toString().trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

// A number is readable as text too: `Switch=1` gives "1". A value that is present but empty gives
// an empty string, not an empty optional.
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
    return write(keyPath, valueName, QString::number(value), false);
}

bool RegistryStore::writeString(const std::string& keyPath, const std::string& valueName,
                                const std::string& value) {
    return write(keyPath, valueName, QString::fromStdString(value), true);
}

bool RegistryStore::write(const std::string& keyPath, const std::string& valueName, const QString& value,
                          bool isText) {
    const QString path = QString::fromStdString(filePath_);
    // Must be collected before sync rewrites the file, since the quotes are lost then, for the
    // other keys as well as this one.
    QSet<QString> texts = IniQuotedTexts::numberLikeTexts(path);
    QSettings settings(path, QSettings::IniFormat);
    QString key = findKey(settings, keyPath, valueName);
    if (key.isEmpty()) {
        key = QString::fromStdString(groupPath(keyPath) + "/" + valueName);
    }
    settings.setValue(key, value);
    // The text "42" joins the set and is quoted again. The number 42 leaves it, so a key that held
    // the text "42" before turns into a number.
    if (isText && IniQuotedTexts::looksLikeNumber(value)) {
        texts.insert(key);
    } else {
        texts.remove(key);
    }
    // Requoting edits the file that sync has just written, so it comes second and is skipped when
    // sync fails.
    return synced(settings) && IniQuotedTexts::requote(path, texts);
}

// Removing a value that does not exist counts as success and leaves the file untouched.
bool RegistryStore::removeValue(const std::string& keyPath, const std::string& valueName) {
    const QString path = QString::fromStdString(filePath_);
    const QSet<QString> texts = IniQuotedTexts::numberLikeTexts(path);
    QSettings settings(path, QSettings::IniFormat);
    const QString key = findKey(settings, keyPath, valueName);
    if (key.isEmpty()) {
        return true;
    }
    settings.remove(key);
    return synced(settings) && IniQuotedTexts::requote(path, texts);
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
