/*
 * Reads one ini file into a map and shares the result across the process as an object that does
 * not change once built. current() loads the default path on first use, and load() swaps in the
 * settings of another file. Callers holding the earlier shared pointer keep reading the earlier
 * values. A mutex guards the shared slot, while reads of a built object need no lock.
 */
#include "core/config/DeploymentSettings.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <map>
#include <mutex>

namespace pellora {

struct DeploymentSettings::Values {
    // Looked up by any text form of the key, without building a string for it.
    std::map<std::string, std::string, std::less<>> entries;
};

namespace {

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const DeploymentSettings>& settingsSlot() {
    static std::shared_ptr<const DeploymentSettings> settings;
    return settings;
}

// The folder of the binary that holds this code: libpellora.so for hosts, the test program when
// the kit's objects are linked in directly.
std::string ownBinaryFolder() {
    Dl_info info{};
    // dladdr returns 0 when no loaded binary contains the address; defaultPath() then returns an
    // empty path.
    if (dladdr(reinterpret_cast<void*>(&DeploymentSettings::defaultPath), &info) == 0 || !info.dli_fname) {
        return std::string();
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath().toStdString();
}

}  // namespace

DeploymentSettings::DeploymentSettings(const std::string& path) : path_(path) {
    auto values = std::make_shared<Values>();
    QFileInfo file(QString::fromStdString(path));
    if (!path.empty() && file.isFile() && file.isReadable()) {
        QSettings ini(file.absoluteFilePath(), QSettings::IniFormat);
        if (ini.status() == QSettings::NoError) {
            for (const QString& key : ini.allKeys()) {
                // QSettings splits unquoted values at commas; lists of hosts or addresses keep them.
                const QVariant value = ini.value(key);
                const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',')
                                                                              : value.toString();
                // Keys keep QSettings' "group/key" form, which is what text() is asked for.
                values->entries[key.toStdString()] = text.trimmed().toStdString();
            }
            loaded_ = true;
        }
    }
    // Set even when nothing was read, so text() can search the map without a null check.
    values_ = std::move(values);
}

std::string DeploymentSettings::value(const std::string& key, const std::string& fallback) const {
    const std::string& found = text(key);
    // An entry that is present but blank also gives the fallback.
    return found.empty() ? fallback : found;
}

const std::string& DeploymentSettings::text(std::string_view key) const {
    static const std::string empty;
    const auto found = values_->entries.find(key);
    return found == values_->entries.end() ? empty : found->second;
}

std::string DeploymentSettings::defaultPath() {
    const char* fromEnvironment = std::getenv(kEnvironmentVariable);
    // A variable set to an empty string counts as unset.
    if (fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    std::string folder = ownBinaryFolder();
    return folder.empty() ? std::string() : folder + "/" + kFileName;
}

std::shared_ptr<const DeploymentSettings> DeploymentSettings::current() {
    std::lock_guard<std::mutex> guard(settingsMutex());
    auto& slot = settingsSlot();
    // The file is read under the lock, so threads racing for the first use share one load.
    if (!slot) {
        slot = std::make_shared<const DeploymentSettings>(defaultPath());
    }
    return slot;
}

void DeploymentSettings::load(const std::string& path) {
    // The file is read before the lock is taken, so callers of current() wait only for the pointer
    // swap.
    auto settings = std::make_shared<const DeploymentSettings>(path);
    std::lock_guard<std::mutex> guard(settingsMutex());
    settingsSlot() = std::move(settings);
}

}  // namespace pellora
