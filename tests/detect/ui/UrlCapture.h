#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace pellora::detect::test {

// Takes over the desktop's opening of the given schemes while it lives: what would have been
// opened is recorded instead, and nothing is opened.
class UrlCapture : public QObject {
    Q_OBJECT

public:
    explicit UrlCapture(const QStringList& schemes = {"http", "https", "file", "ubrdovi"});
    ~UrlCapture() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void capture(const QUrl& url);

private:
    QStringList schemes_;
};

}  // namespace pellora::detect::test
