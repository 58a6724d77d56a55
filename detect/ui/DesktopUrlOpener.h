#pragma once

#include "platform/IUrlOpener.h"

#include <QStringList>

namespace pellora::detect {

// Opens addresses through the desktop's handlers: http and https pages in the browser, and the
// schemes of programs the caller names in the program that registered them. A local file, a
// relative address or any other scheme is refused without reaching the desktop.
class DesktopUrlOpener : public IUrlOpener {
public:
    explicit DesktopUrlOpener(QStringList programSchemes = {});

    bool open(const QUrl& url) override;
    bool accepts(const QUrl& url) const;

private:
    QStringList programSchemes_;
};

}  // namespace pellora::detect
