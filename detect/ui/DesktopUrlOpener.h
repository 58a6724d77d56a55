#pragma once

#include "platform/IUrlOpener.h"

#include <QString>
#include <QStringList>

namespace pellora::detect {

// Opens addresses through the desktop: http and https pages in the browser, and the program
// addresses the caller names by handing each, exactly as written, as the one argument of the
// desktop's opener program (never through a shell), which starts the program registered for its
// scheme. A local file, a relative address, another scheme or any other text is refused without
// reaching the desktop.
class DesktopUrlOpener : public IUrlOpener {
public:
    static constexpr const char* kDefaultOpenerProgram = "/usr/bin/xdg-open";

    explicit DesktopUrlOpener(QStringList programAddresses = {},
                              QString openerProgram = QString::fromLatin1(kDefaultOpenerProgram));

    bool open(const QUrl& url) override;
    bool openAsWritten(const QString& address) override;
    bool accepts(const QUrl& url) const;

private:
    QStringList programAddresses_;
    QString openerProgram_;
};

}  // namespace pellora::detect
