#pragma once

#include <QUrl>

#include "engine/DetectSettings.h"

namespace pellora::detect {

class IUrlOpener;

// The web pages the program opens or posts to, built on the feedback server and the help desk of
// the settings. Each is an http or https address; an address of any other kind (a local file, a
// program's scheme) comes back empty and is never opened.
class DetectPages {
public:
    // "Jov登录诊断": the product name the feedback server files the program's feedback under.
    static const QString& productName();

    explicit DetectPages(const DetectSettings::Pages& settings);

    QUrl feedbackPage() const;
    QUrl feedbackPost() const;
    QUrl networkHelp() const;
    QUrl firewallHelp() const;

    static bool isWebAddress(const QUrl& url);
    // Opens a web page; false, without opening anything, for an address that is not one.
    static bool open(IUrlOpener& opener, const QUrl& url);

private:
    static QUrl page(const QString& base, const QString& path, const QString& query);

    DetectSettings::Pages settings_;
};

}  // namespace pellora::detect
