#include "ui/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace pellora::detect {

namespace {

bool isWebScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

DesktopUrlOpener::DesktopUrlOpener(QStringList programSchemes) : programSchemes_(std::move(programSchemes)) {
    for (QString& scheme : programSchemes_) {
        scheme = scheme.toLower();
    }
}

bool DesktopUrlOpener::accepts(const QUrl& url) const {
    if (!url.isValid() || url.isRelative() || url.isLocalFile()) {
        return false;
    }
    // QUrl keeps schemes in lower case.
    const QString scheme = url.scheme();
    if (isWebScheme(scheme)) {
        return !url.host().isEmpty();
    }
    return scheme != QLatin1String("file") && programSchemes_.contains(scheme);
}

bool DesktopUrlOpener::open(const QUrl& url) {
    return accepts(url) && QDesktopServices::openUrl(url);
}

}  // namespace pellora::detect
