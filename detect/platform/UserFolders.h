#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace pellora::detect {

// The per-user folders the office suite keeps its data in: APPDATA and LOCALAPPDATA when the
// environment sets them (to absolute paths), else $XDG_CONFIG_HOME and $XDG_DATA_HOME, else their
// defaults under the home folder.
class UserFolders {
public:
    explicit UserFolders(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    QString appData() const;
    QString localAppData() const;
    // $XDG_DATA_HOME when set to an absolute path, else ~/.local/share: where programs keep the
    // data they make themselves.
    QString dataHome() const;

private:
    QString absoluteVariable(const char* name) const;
    QString home() const;

    QProcessEnvironment environment_;
};

}  // namespace pellora::detect
