#pragma once

#include <QString>

#include "engine/DetectSettings.h"

namespace pellora::detect {

// The three cache files of the office suite's account library, and whether they look usable or
// held by something else (an encryption program, for instance). The files are only read: a
// missing file is never created, and no value read is ever logged.
class AccountCacheFiles {
public:
    AccountCacheFiles(const QString& folder, const DetectSettings::AccountCache& values);

    const QString& syncInfoFile() const { return syncInfo_; }
    const QString& tableFile() const { return table_; }
    const QString& tokenFile() const { return token_; }

    // The sync-info file and the table file exist.
    bool allPresent() const;
    bool isTableLocked() const;
    bool isSyncInfoBad() const;
    bool isTokenTableBad() const;
    bool isEncrypted() const;

    // The text of group/key of an existing ini file.
    static bool readIniValue(const QString& file, const QString& group, const QString& key, QString& value);

private:
    QString syncInfo_;
    QString table_;
    QString token_;
    DetectSettings::AccountCache values_;
};

}  // namespace pellora::detect
