#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace pellora::detect {

// Where the kit's daily log stood when a sign-in began: the day's file and its size then.
struct KitLogMark {
    QDate day;
    qint64 size = 0;
};

// Reads what the kit's daily logs (pelloralog/yyyy-MM-dd.log in its work folder) gained during
// one sign-in, and what that text says about how the sign-in went. Only what was written after
// the mark counts, so an earlier run's entries are never taken for this one's, whatever minute
// either began in; a sign-in that runs past midnight is read from both days' files.
class KitLogReader {
public:
    // The work folder ends with '/'.
    explicit KitLogReader(const QString& workFolder);

    QString dayFile(const QDate& day) const;
    KitLogMark mark(const QDate& today) const;
    // The text written since the mark, up to the file of today.
    QString gainedSince(const KitLogMark& mark, const QDate& today) const;

    // The text holds a sign-in's request whose task block has ended.
    static bool holdsFinishedSignin(const QString& text);
    // The detect-log lines for the text of a successful direct sign-in.
    static QStringList analyse(const QString& text, const QString& accountHost);

private:
    QString workFolder_;
};

}  // namespace pellora::detect
