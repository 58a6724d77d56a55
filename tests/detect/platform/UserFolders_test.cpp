/*
 * Checks which folders UserFolders derives from a set of environment variables. Each case builds
 * its own QProcessEnvironment and hands it over, so the variables of the running test do not
 * matter. Each folder is looked up by itself: one may come from an office variable while another
 * falls back to the home folder.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

namespace pellora::detect {
namespace {

TEST(UserFolders, OfficeVariablesFirstThenXdgThenHome) {
    const struct {
        QStringList variables;
        QString appData;
        QString localAppData;
        // The program's own data: never the office suite's folders.
        QString dataHome;
    } cases[] = {
        {{"APPDATA=/a/roaming", "LOCALAPPDATA=/a/local", "XDG_CONFIG_HOME=/x/c", "XDG_DATA_HOME=/x/d",
          "HOME=/h"},
         "/a/roaming",
         "/a/local",
         "/x/d"},
        {{"XDG_CONFIG_HOME=/x/c/", "XDG_DATA_HOME=/x/d", "HOME=/h"}, "/x/c", "/x/d", "/x/d"},
        {{"HOME=/h"}, "/h/.config", "/h/.local/share", "/h/.local/share"},
        // Relative values would depend on the current folder: they count as unset.
        {{"APPDATA=roaming", "XDG_DATA_HOME=data", "HOME=/h"},
         "/h/.config",
         "/h/.local/share",
         "/h/.local/share"},
        {{"APPDATA=", "LOCALAPPDATA=/a/local", "HOME=/h"}, "/h/.config", "/a/local", "/h/.local/share"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        for (const QString& variable : c.variables) {
            // Splits at the first equals sign only. "APPDATA=" inserts an empty value, which must
            // count as unset and lead to /h/.config.
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        }
        const UserFolders folders(environment);
        EXPECT_EQ(folders.appData(), c.appData) << c.variables.join(' ').toStdString();
        EXPECT_EQ(folders.localAppData(), c.localAppData) << c.variables.join(' ').toStdString();
        // LOCALAPPDATA must not leak in here: the last case has /a/local as local data but
        // /h/.local/share as data home.
        EXPECT_EQ(folders.dataHome(), c.dataHome) << c.variables.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace pellora::detect
