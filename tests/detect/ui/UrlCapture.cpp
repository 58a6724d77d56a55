/*
 * Registers itself with QDesktopServices as handler for each scheme and withdraws on destruction,
 * so nothing calls a dead object.
 */
#include "detect/ui/UrlCapture.h"

#include <QDesktopServices>

namespace pellora::detect::test {

UrlCapture::UrlCapture(const QStringList& schemes) : schemes_(schemes) {
    for (const QString& scheme : schemes_) {
        // Qt looks the slot up by this string, so it must match capture().
        QDesktopServices::setUrlHandler(scheme, this, "capture");
    }
}

UrlCapture::~UrlCapture() {
    for (const QString& scheme : schemes_) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void UrlCapture::capture(const QUrl& url) {
    opened << url;
}

}  // namespace pellora::detect::test
