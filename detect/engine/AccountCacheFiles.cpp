/*
 * Judges three ini files in one folder by whether they exist, open for reading and writing, and
 * hold the expected entries. The paths are fixed at construction, but each test goes to the disk
 * again, so two calls can differ. isEncrypted is true as soon as one of the three file tests finds
 * a fault.
 */
#include "engine/AccountCacheFiles.h"

#include <QDir>
#include <QSettings>

#include "engine/FileProbes.h"

namespace pellora::detect {

AccountCacheFiles::AccountCacheFiles(const QString& folder, const DetectSettings::AccountCache& values)
    : syncInfo_(QDir(folder).filePath("accountSyncInfo.ini")),
      table_(QDir(folder).filePath("accountTable.ini")),
      token_(QDir(folder).filePath("tokenTable.ini")),
      values_(values) {}

bool AccountCacheFiles::allPresent() const {
    return FileProbes::fileExists(syncInfo_) && FileProbes::fileExists(table_);
}

bool AccountCacheFiles::isTableLocked() const {
    return !FileProbes::fileExists(table_) || !FileProbes::fileOpenableReadWrite(table_);
}

// Only the presence of the key counts; its text is read and dropped.
bool AccountCacheFiles::isSyncInfoBad() const {
    QString value;
    return !FileProbes::fileExists(syncInfo_) || !FileProbes::fileOpenableReadWrite(syncInfo_) ||
           !readIniValue(syncInfo_, values_.syncInfoGroup, "VXNlcklk", value);
}

// The tests run from left to right, so value is filled before the exact, case-sensitive
// comparison.
bool AccountCacheFiles::isTokenTableBad() const {
    QString value;
    return !FileProbes::fileExists(token_) || !FileProbes::fileOpenableReadWrite(token_) ||
           !readIniValue(token_, values_.tokenGroup, "IdentifierKey", value) ||
           value != values_.expectedIdentifier;
}

bool AccountCacheFiles::isEncrypted() const {
    return isSyncInfoBad() || isTableLocked() || isTokenTableBad();
}

bool AccountCacheFiles::readIniValue(const QString& file, const QString& group, const QString& key,
                                     QString& value) {
    // On false, here and below, value keeps what the caller put in it.
    if (!FileProbes::fileExists(file)) {
        return false;
    }
    // Read only: nothing is set, so nothing is ever written back.
    const QSettings settings(file, QSettings::IniFormat);
    const QString path = group + "/" + key;
    if (!settings.contains(path)) {
        return false;
    }
    value = settings.value(path).toString();
    return true;
}

}  // namespace pellora::detect
