/*
 * Keeps registry-like values in one ini file. Reads and writes turn a key path into a group and
 * open the file through a fresh QSettings. Values are read as text, and a number is a text that
 * parses as one and is not quoted in the file. Since QSettings drops the quotes around a text such
 * as "1" when it saves, a change first collects the quoted number-like keys, then syncs, then has
 * the quotes put back. That order must stay: after the sync the file no longer tells such a text
 * from a number.
 */
#include "platform/RegistryStore.h"

#include "core/platform/IniQuotedTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace pellora::detect {

namespace {

// A short name must be the whole part, while anything that starts with HKEY_ counts: "hklm" is a
// hive, "HKLM2" is not.
bool isHive(const QString& part) {
    static const QStringList shortNames = {"HKCU", "HKLM", "HKCR", "HKU", "HKCC"};
    return part.startsWith("HKEY_", Qt::CaseInsensitive) || shortNames.contains(part, Qt::CaseInsensitive);
}

// The settings key of a value: exact when present, else the first key that differs only in case.
QString findKey(const QSettings& settings, const QString& keyPath, const QString& valueName) {
    const QString key = RegistryStore::groupPath(keyPath) + "/" + valueName;
    if (settings.contains(key)) {
        return key;
    }
    // All keys are compared only when the exact one is missing, so of two stored spellings the one
    // asked for wins.
    const QStringList keys = settings.allKeys();
    for (const QString& candidate : keys) {
        if (candidate.compare(key, Qt::CaseInsensitive) == 0) {
            return candidate;
        }
    }
    return QString();
}

bool readableFile(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.isReadable();
}

// Unquoted values with commas come back as lists; the registry knows only the whole text.
QString wholeText(const QVariant& value) {
    // `Name=a,b` is read as the list a and b and comes back as "a,b".
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
}

bool synced(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace

RegistryStore::RegistryStore(const QString& filePath)
    : filePath_(filePath.isEmpty() ? defaultFilePath() : filePath) {}

QString RegistryStore::defaultFilePath() {
    // XDG asks to ignore a relative value.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as an empty text, which is not absolute, so it leads to the home
    // folder too.
    const QString folder = QDir::isAbsolutePath(configHome) ? configHome : QDir::homePath() + "/.config";
    return folder + "/pellora/registry.ini";
}

QString RegistryStore::groupPath(const QString& keyPath) {
    // "HKCU\Software\\Maker/" gives HKCU, Software and Maker and ends as "Software/Maker": doubled
    // and trailing separators leave no empty parts.
    QStringList parts = keyPath.split(QRegularExpression("[\\\\/]"), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && isHive(parts.front())) {
        parts.removeFirst();
    }
    return parts.join('/');
}

std::optional<QString> RegistryStore::readString(const QString& keyPath, const QString& valueName) const {
    if (!readableFile(filePath_)) {
        return std::nullopt;
    }
    const QSettings settings(filePath_, QSettings::IniFormat);
    const QString key = findKey(settings, keyPath, valueName);
    if (key.isEmpty()) {
        return std::nullopt;
    }
    return wholeText(settings.value(key));
}

std::optional<qint64> RegistryStore::readInt(const QString& keyPath, const QString& valueName) const {
    const std::optional<QString> text = readString(keyPath, valueName);
    if (!text) {
        return std::nullopt;
    }
    // A quoted value is a text, whatever it holds.
    const QSettings settings(filePath_, QSettings::IniFormat);
    // The lookup needs the spelling stored in the file, which findKey returns, as the caller's may
    // differ in case.
    if (IniQuotedTexts::quotedKeys(filePath_).contains(findKey(settings, keyPath, valueName))) {
        return std::nullopt;
    }
    bool ok = false;
    // Base 10 only: " 42 " gives 42, while "0x2A", "4.5" and a value beyond 64 bits leave ok false
    // and give no number.
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString RegistryStore::readText(const QString& keyPath, const QString& valueName) const {
    return readString(keyPath, valueName).value_or(QString());
}

bool RegistryStore::writeString(const QString& keyPath, const QString& valueName, const QString& value) {
    return write(keyPath, valueName, value, true);
}

bool RegistryStore::writeInt(const QString& keyPath, const QString& valueName, qint64 value) {
    return write(keyPath, valueName, QString::number(value), false);
}

bool RegistryStore::write(const QString& keyPath, const QString& valueName, const QString& value,
                          bool isText) {
    QSet<QString> texts = IniQuotedTexts::numberLikeTexts(filePath_);
    QSettings settings(filePath_, QSettings::IniFormat);
    QString key = findKey(settings, keyPath, valueName);
    // A new value takes the caller's spelling; an existing one keeps its own, so no second key
    // that differs only in case appears.
    if (key.isEmpty()) {
        key = groupPath(keyPath) + "/" + valueName;
    }
    settings.setValue(key, value);
    // Writing the text "1" marks the key for quotes; writing the number 1, or a text such as
    // "abc", clears the mark of an earlier value.
    if (isText && IniQuotedTexts::looksLikeNumber(value)) {
        texts.insert(key);
    } else {
        texts.remove(key);
    }
    return synced(settings) && IniQuotedTexts::requote(filePath_, texts);
}

bool RegistryStore::removeValue(const QString& keyPath, const QString& valueName) {
    const QSet<QString> texts = IniQuotedTexts::numberLikeTexts(filePath_);
    QSettings settings(filePath_, QSettings::IniFormat);
    const QString key = findKey(settings, keyPath, valueName);
    // Removing a value that is not there counts as success and leaves the file alone.
    if (key.isEmpty()) {
        return true;
    }
    settings.remove(key);
    return synced(settings) && IniQuotedTexts::requote(filePath_, texts);
}

bool RegistryStore::removeKey(const QString& keyPath) {
    const QSet<QString> texts = IniQuotedTexts::numberLikeTexts(filePath_);
    QSettings settings(filePath_, QSettings::IniFormat);
    const QString group = groupPath(keyPath);
    if (group.isEmpty()) {
        return false;
    }
    // Groups match without regard to case too: remove every spelling of the key.
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        // The added slash keeps "Software/Maker2/x" when "Software/Maker" is removed.
        if (key.startsWith(group + "/", Qt::CaseInsensitive)) {
            settings.remove(key);
        }
    }
    return synced(settings) && IniQuotedTexts::requote(filePath_, texts);
}

QMap<QString, QString> RegistryStore::readKey(const QString& keyPath) const {
    QMap<QString, QString> values;
    const QString group = groupPath(keyPath);
    if (group.isEmpty() || !readableFile(filePath_)) {
        return values;
    }
    const QSettings settings(filePath_, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (key.startsWith(group + "/", Qt::CaseInsensitive)) {
            // With the 14-character group "Software/Maker", the key "software/maker/sub/name" is
            // cut at 15 and becomes "sub/name".
            values.insert(key.mid(group.size() + 1), wholeText(settings.value(key)));
        }
    }
    return values;
}

bool RegistryStore::writeKey(const QString& keyPath, const QMap<QString, QString>& values) {
    const QString group = groupPath(keyPath);
    if (group.isEmpty()) {
        return false;
    }
    QSet<QString> texts = IniQuotedTexts::numberLikeTexts(filePath_);
    QSettings settings(filePath_, QSettings::IniFormat);
    // One QSettings holds all the changes, so the file is synced and requoted once for the whole
    // map.
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        settings.setValue(group + "/" + value.key(), value.value());
        texts.remove(group + "/" + value.key());
    }
    return synced(settings) && IniQuotedTexts::requote(filePath_, texts);
}

}  // namespace pellora::detect
