#include "engine/KitLogReader.h"

#include <QFile>
#include <QFileInfo>

namespace pellora::detect {

namespace {

const QString kSigninPath = "/api/signin";

// The kit keeps a week of daily files; a mark older than that has nothing left to read.
constexpr int kKeptDays = 7;

QString readFrom(const QString& path, qint64 offset) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // A file that shrank was started again: all of it is new.
    if (offset > 0 && offset <= file.size()) {
        file.seek(offset);
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

KitLogReader::KitLogReader(const QString& workFolder) : workFolder_(workFolder) {}

QString KitLogReader::dayFile(const QDate& day) const {
    return workFolder_ + "pelloralog/" + day.toString("yyyy-MM-dd") + ".log";
}

KitLogMark KitLogReader::mark(const QDate& today) const {
    const QFileInfo file(dayFile(today));
    return KitLogMark{today, file.exists() ? file.size() : 0};
}

QString KitLogReader::gainedSince(const KitLogMark& mark, const QDate& today) const {
    QString text = readFrom(dayFile(mark.day), mark.size);
    for (QDate day = mark.day.addDays(1); day <= today && mark.day.daysTo(day) <= kKeptDays;
         day = day.addDays(1)) {
        text += readFrom(dayFile(day), 0);
    }
    return text;
}

bool KitLogReader::holdsFinishedSignin(const QString& text) {
    const qsizetype request = text.lastIndexOf(kSigninPath);
    return request >= 0 && text.indexOf("<--task", request) >= 0;
}

QStringList KitLogReader::analyse(const QString& text, const QString& accountHost) {
    if (text.isEmpty()) {
        return {QString::fromUtf8("pelloralog日志为空"), accountHost + QString::fromUtf8(" 登录成功")};
    }
    const QStringList pieces = text.split(kSigninPath);
    if (pieces.size() <= 3) {
        return {QString::fromUtf8("连接域名") + accountHost + QString::fromUtf8(" 登录成功")};
    }
    // Three requests or more: the sign-in went on to the host's addresses; the last one answered.
    QStringList lines{QString::fromUtf8("连接IP登录成功")};
    const QStringList remote = pieces.last().split("remote:");
    if (remote.size() > 1) {
        QString address = remote[1].left(remote[1].indexOf("local:"));
        address.remove('\n').remove('\r');
        lines << QString::fromUtf8("远程IP:") + address;
    }
    return lines;
}

}  // namespace pellora::detect
