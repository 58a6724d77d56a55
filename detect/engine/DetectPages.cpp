/*
 * Builds the feedback and help-desk addresses by putting fixed paths on the server bases from the
 * settings, and opens them through the platform's opener. The page methods all go through page(),
 * which gives an empty address for a base that is unset or unsuitable. open() repeats the
 * isWebAddress() test, so such an address yields false and the opener is not called.
 */
#include "engine/DetectPages.h"

#include "platform/IUrlOpener.h"

namespace pellora::detect {

const QString& DetectPages::productName() {
    static const QString name = QString::fromUtf8("Jov登录诊断");
    return name;
}

DetectPages::DetectPages(const DetectSettings::Pages& settings) : settings_(settings) {}

QUrl DetectPages::feedbackPage() const {
    // The product name percent-encoded as UTF-8.
    return page(settings_.feedbackServer, "/feedback/front",
                "product_name=Jov%e7%99%bb%e5%bd%95%e8%af%8a%e6%96%ad&is_show_editor=true");
}

QUrl DetectPages::feedbackPost() const {
    return page(settings_.feedbackServer, "/articles", QString());
}

QUrl DetectPages::networkHelp() const {
    return page(settings_.helpDesk, "/hc/articles/43566", "api_name=");
}

QUrl DetectPages::firewallHelp() const {
    return page(settings_.helpDesk, "/hc/articles/84440", "api_name=");
}

bool DetectPages::isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == "https" || url.scheme() == "http") && !url.host().isEmpty();
}

bool DetectPages::open(IUrlOpener& opener, const QUrl& url) {
    return isWebAddress(url) && opener.open(url);
}

QUrl DetectPages::page(const QString& base, const QString& path, const QString& query) {
    QUrl url(base, QUrl::StrictMode);
    // Only scheme, host and port come from the setting.
    if (!isWebAddress(url) || !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != "/") ||
        url.hasQuery() || url.hasFragment()) {
        return QUrl();
    }
    url.setPath(path);
    if (!query.isEmpty()) {
        url.setQuery(query, QUrl::StrictMode);
    }
    return url;
}

}  // namespace pellora::detect
