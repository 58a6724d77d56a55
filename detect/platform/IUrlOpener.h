#pragma once

#include <QUrl>

namespace pellora::detect {

// The desktop's opener of addresses: web pages in the browser, a program's own scheme in the
// program that registered it.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace pellora::detect
