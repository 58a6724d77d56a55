#pragma once

#include <QString>
#include <QUrl>

namespace pellora::detect {

// The desktop's opener of addresses: web pages in the browser, an address of a program's own
// scheme in the program that registered the scheme.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // A web page.
    virtual bool open(const QUrl& url) = 0;
    // An address of a program's own scheme, handed to that program exactly as written: such an
    // address need not be a valid URL, and parsing it could change what the program reads.
    virtual bool openAsWritten(const QString& address) = 0;
};

}  // namespace pellora::detect
