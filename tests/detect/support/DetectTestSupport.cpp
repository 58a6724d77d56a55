/*
 * Holds the small tools the tests share: whole-file reading and writing, an environment variable
 * restored at the end of a scope, and fakes for the clock and the signer check. FakeClock takes
 * its mutex for the time and the record of set times, so several threads may use it. FakeSigner
 * answers from a table filled beforehand.
 */
#include "DetectTestSupport.h"

#include <QFile>

#include <cstdlib>

namespace pellora::detect::test {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the pointer to the name is kept, so the text must outlive the object.
ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<QByteArray>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        old_ = QByteArray(old);
    }
    if (value) {
        setenv(name, value->constData(), 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    // A variable that was unset is removed again, not left empty.
    if (old_) {
        setenv(name_, old_->constData(), 1);
    } else {
        unsetenv(name_);
    }
}

QDateTime FakeClock::nowUtc() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

bool FakeClock::setUtc(const QDateTime& time) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A refused call changes neither the time nor the record.
    if (!maySet_) {
        return false;
    }
    set_ << time;
    now_ = time;
    return true;
}

QList<QDateTime> FakeClock::setTimes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

SignerCheckResult FakeSigner::verifiedSigner(const QString& path) const {
    const auto found = signers_.constFind(path);
    if (found == signers_.cend()) {
        return SignerCheckResult{QString(), "no embedded signature"};
    }
    return SignerCheckResult{*found, QString()};
}

}  // namespace pellora::detect::test
