/*
 * Resolves per-user folders from an environment stored at construction: each lookup tries its
 * variables in order, takes the first absolute path, and otherwise falls back to a folder below
 * home.
 */
#include "platform/UserFolders.h"

#include <QDir>

namespace pellora::detect {

UserFolders::UserFolders(const QProcessEnvironment& environment) : environment_(environment) {}

QString UserFolders::appData() const {
    // APPDATA wins over XDG_CONFIG_HOME when both are absolute; a relative APPDATA is skipped and
    // does not end the search.
    for (const char* name : {"APPDATA", "XDG_CONFIG_HOME"}) {
        if (const QString folder = absoluteVariable(name); !folder.isEmpty()) {
            return folder;
        }
    }
    return home() + "/.config";
}

QString UserFolders::localAppData() const {
    for (const char* name : {"LOCALAPPDATA", "XDG_DATA_HOME"}) {
        if (const QString folder = absoluteVariable(name); !folder.isEmpty()) {
            return folder;
        }
    }
    return home() + "/.local/share";
}

QString UserFolders::dataHome() const {
    const QString folder = absoluteVariable("XDG_DATA_HOME");
    return folder.isEmpty() ? home() + "/.local/share" : folder;
}

// A relative value would depend on the current folder: it counts as unset, as XDG asks.
QString UserFolders::absoluteVariable(const char* name) const {
    const QString value = environment_.value(QString::fromLatin1(name));
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString UserFolders::home() const {
    const QString value = environment_.value("HOME");
    // HOME comes from the stored environment, so an environment passed by the caller also moves
    // the defaults; QDir::homePath() asks the running process instead.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath();
}

}  // namespace pellora::detect
