#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <mutex>
#include <optional>
#include <ostream>

#include "QtPrinters.h"
#include "platform/IFileSigner.h"
#include "platform/ISystemClock.h"
#include "platform/IUrlOpener.h"

namespace pellora::detect::test {

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

// A clock at a time of the test's choosing, that records the times it is set to instead of
// setting anything.
class FakeClock : public ISystemClock {
public:
    FakeClock(const QDateTime& nowUtc, bool maySet) : now_(nowUtc), maySet_(maySet) {}

    QDateTime nowUtc() const override;
    bool maySetTime() const override { return maySet_; }
    bool setUtc(const QDateTime& time) override;
    QList<QDateTime> setTimes() const;

private:
    mutable std::mutex mutex_;
    QDateTime now_;
    bool maySet_;
    QList<QDateTime> set_;
};

// A signer verdict per file path (files it does not know have no signature).
class FakeSigner : public IFileSigner {
public:
    void set(const QString& path, const QString& signer) { signers_[path] = signer; }
    SignerCheckResult verifiedSigner(const QString& path) const override;

private:
    QMap<QString, QString> signers_;
};

// Records the addresses it is asked to open; opens nothing.
class RecordingOpener : public IUrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return true;
    }
    bool openAsWritten(const QString& address) override {
        launched << address;
        return true;
    }
    QList<QUrl> opened;
    QStringList launched;
};

}  // namespace pellora::detect::test
