#include "ui/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QProcess>

namespace pellora::detect {

DesktopUrlOpener::DesktopUrlOpener(QStringList programAddresses, QString openerProgram)
    : programAddresses_(std::move(programAddresses)), openerProgram_(std::move(openerProgram)) {}

bool DesktopUrlOpener::accepts(const QUrl& url) const {
    // QUrl keeps schemes in lower case.
    return url.isValid() && !url.isRelative() && !url.isLocalFile() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool DesktopUrlOpener::open(const QUrl& url) {
    return accepts(url) && QDesktopServices::openUrl(url);
}

bool DesktopUrlOpener::openAsWritten(const QString& address) {
    if (!programAddresses_.contains(address) || openerProgram_.isEmpty()) {
        return false;
    }
    QProcess opener;
    opener.setProgram(openerProgram_);
    opener.setArguments({address});
    opener.setStandardInputFile(QProcess::nullDevice());
    // The opener lives on without this program: the program it starts is the user's.
    return opener.startDetached();
}

}  // namespace pellora::detect
