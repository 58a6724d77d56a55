#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace pellora::detect {

// The small settings store that stands in for the registry keys of the office suite and of its
// cloud service. It is the file the kit uses for its own switches: one ini file, by default
// $XDG_CONFIG_HOME/pellora/registry.ini (~/.config when unset). A key path such as
// "HKEY_CURRENT_USER\Software\Maker\Product" is the group "Software/Maker/Product": the hive is
// dropped and backslashes become slashes. Value names match without regard to case, as in the
// registry. A value written as an unquoted decimal integer is a number (a DWORD or QWORD); any
// other value is a text, and a value in double quotes is a text whatever it holds: `Port=1` is the
// number 1, `Port="1"` the text "1". A text that reads as a number is written in quotes.
class RegistryStore {
public:
    static QString defaultFilePath();
    static QString groupPath(const QString& keyPath);

    // An empty path means the default file.
    explicit RegistryStore(const QString& filePath = QString());
    const QString& filePath() const { return filePath_; }

    // Empty when the value, the key or the file is missing (or, for integers, not a number).
    std::optional<QString> readString(const QString& keyPath, const QString& valueName) const;
    std::optional<qint64> readInt(const QString& keyPath, const QString& valueName) const;
    // The text of a value, "" when it is missing.
    QString readText(const QString& keyPath, const QString& valueName) const;

    // False when the file could not be written.
    bool writeString(const QString& keyPath, const QString& valueName, const QString& value);
    bool writeInt(const QString& keyPath, const QString& valueName, qint64 value);
    bool removeValue(const QString& keyPath, const QString& valueName);
    // Removes every value and sub-key of a key.
    bool removeKey(const QString& keyPath);

    // Every value of a key and of its sub-keys as text, named by their path below the key
    // ("name", "sub/name"); empty when the key holds nothing.
    QMap<QString, QString> readKey(const QString& keyPath) const;
    // Writes the values of readKey's form below a key; the key's other values stay.
    bool writeKey(const QString& keyPath, const QMap<QString, QString>& values);

private:
    bool write(const QString& keyPath, const QString& valueName, const QString& value, bool isText);

    QString filePath_;
};

}  // namespace pellora::detect
