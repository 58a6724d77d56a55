#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "engine/StepReport.h"

namespace pellora::detect {

// The cloud service's plug-in folders in the office suite's plug-in pool, deleted so that the
// suite fetches them again. Nothing outside the user's data folder is ever touched: the pool
// must resolve to a folder inside it, each folder deleted must lie inside the pool, links are
// removed without being followed, and no parent folder is removed.
class PluginFolders {
public:
    // Waits before each folder is deleted (the window stays responsive meanwhile). A wait that
    // throws ends the clean-up: the folder after it is not deleted.
    using Wait = std::function<void()>;

    static const QStringList& nameFilters();

    // The user's data folder (APPDATA or its stand-in); an empty or relative one allows nothing.
    PluginFolders(const QString& dataFolder, Wait wait);

    // The plug-in pool below the data folder.
    QString poolFolder() const;

    // Deletes every sub-folder of the pool that matches a filter; false, with the line naming the
    // folder, at the first that cannot be deleted, and false without a line when the folder is
    // missing or not inside the data folder.
    bool cleanPluginFolders(const QString& folder, StepReport& report) const;

    // Deletes a folder and everything in it, links as links; true when it is gone (or never was).
    static bool removeDirTree(const QString& folder);

private:
    QString dataFolder_;
    Wait wait_;
};

}  // namespace pellora::detect
