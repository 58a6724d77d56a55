#pragma once

#include <QString>
#include <optional>
#include <string>

namespace pellora {

// The kit's small store of switches that stand in for registry values: one ini file, the one the
// deployment setting "platform/registry_file" names, else $XDG_CONFIG_HOME/pellora/registry.ini
// (~/.config when unset). A key path such as "HKEY_CURRENT_USER\Software\Maker\Product" is the
// group "Software/Maker/Product": the hive is dropped and backslashes become slashes. Value
// names match without regard to case, as in the registry. A value written as an unquoted decimal
// integer is a number (a DWORD or QWORD); any other value is a text, and a value in double quotes
// is a text whatever it holds: `Switch=1` is the number 1, `Switch="1"` the text "1". A text that
// reads as a number is written in quotes, so it stays a text.
class RegistryStore {
public:
    // The store in force, after the deployment settings of the moment.
    static RegistryStore current();
    static std::string defaultFilePath();
    static std::string groupPath(const std::string& keyPath);

    explicit RegistryStore(std::string filePath);
    const std::string& filePath() const { return filePath_; }

    // Empty when the value, the key or the file is missing, or when the value is not a number.
    std::optional<long long> readInt(const std::string& keyPath, const std::string& valueName) const;
    std::optional<std::string> readString(const std::string& keyPath, const std::string& valueName) const;

    // False when the file could not be written.
    bool writeInt(const std::string& keyPath, const std::string& valueName, long long value);
    bool writeString(const std::string& keyPath, const std::string& valueName, const std::string& value);
    bool removeValue(const std::string& keyPath, const std::string& valueName);

private:
    bool write(const std::string& keyPath, const std::string& valueName, const QString& value, bool isText);

    std::string filePath_;
};

// The same on the store in force.
std::optional<long long> readRegistryInt(const std::string& keyPath, const std::string& valueName);
std::optional<std::string> readRegistryString(const std::string& keyPath, const std::string& valueName);
bool writeRegistryInt(const std::string& keyPath, const std::string& valueName, long long value);

}  // namespace pellora
