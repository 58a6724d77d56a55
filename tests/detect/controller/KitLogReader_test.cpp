// The reading of the kit's daily logs after a test sign-in: only what this sign-in added counts,
// however its time falls against the minute or the day of an earlier run.
#include "engine/KitLogReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DetectTestSupport.h"

namespace pellora::detect {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// One request of a sign-in as the kit's request dump writes it.
QString request(const QString& stamp, const QString& remote) {
    QString text = "-->req, begin(" + stamp + ")\r\n-SUCCESS-\r\nurl:https://127.0.0.1:8443/api/signin\r\n" +
                   "method: POST\r\n";
    if (!remote.isEmpty()) {
        text += "remote:" + remote + "\r\nlocal:127.0.0.1:50312\r\n";
    }
    return text + "\r\nres:-{\r\nhttpCode:200\r\n}-\r\n<--req, end(" + stamp + "), time:4ms\r\n\r\n";
}

// The task block of a sign-in whose requests went to these addresses in turn.
QString signinBlock(const QString& stamp, const QStringList& remotes) {
    QString text = "-->task [7](task_account)\r\ntime waited:0ms\r\n";
    for (const QString& remote : remotes) {
        text += request(stamp, remote);
    }
    return text + "<--task [7](task_account)\r\n\r\n";
}

TEST(KitLogReader, JudgesTheSigninByHowManyRequestsItTook) {
    const struct {
        const char* name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"nothing written", "", {u("pelloralog日志为空"), u("127.0.0.1 登录成功")}},
        {"first address answered",
         signinBlock("24-05-01 10:15:59.120", {"127.0.0.1:8443"}),
         {u("连接域名127.0.0.1 登录成功")}},
        {"second address answered",
         signinBlock("24-05-01 10:15:59.120", {"127.0.0.1:8443", "127.0.0.2:8443"}),
         {u("连接域名127.0.0.1 登录成功")}},
        {"third address answered",
         signinBlock("24-05-01 10:15:59.120", {"127.0.0.1:8443", "127.0.0.1:8443", "127.0.0.3:8443"}),
         {u("连接IP登录成功"), u("远程IP:127.0.0.3:8443")}},
        {"last request without its addresses",
         signinBlock("24-05-01 10:15:59.120", {"127.0.0.1:8443", "127.0.0.2:8443", ""}),
         {u("连接IP登录成功")}},
        {"another task only",
         "-->task [3](task_dovi)\r\nurl:https://127.0.0.1/api/v3/files\r\n<--task [3](task_dovi)\r\n",
         {u("连接域名127.0.0.1 登录成功")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KitLogReader::analyse(c.text, "127.0.0.1"), c.lines) << c.name;
    }
}

TEST(KitLogReader, ASigninCountsOnceItsTaskBlockHasEnded) {
    const QString block = signinBlock("24-05-01 10:15:59.120", {"127.0.0.1:8443"});
    EXPECT_TRUE(KitLogReader::holdsFinishedSignin(block));
    EXPECT_FALSE(KitLogReader::holdsFinishedSignin(block.left(block.indexOf("<--task"))));
    EXPECT_FALSE(KitLogReader::holdsFinishedSignin(""));
    // A later sign-in's request after the last block's end: not finished yet.
    EXPECT_FALSE(
        KitLogReader::holdsFinishedSignin(block + request("24-05-01 10:16:00.001", "127.0.0.1:8443")));
}

class KitLogFiles : public testing::Test {
protected:
    KitLogFiles() : reader(folder.path() + "/") { QDir().mkpath(folder.filePath("pelloralog")); }
    void append(const QDate& day, const QString& text) {
        QFile file(reader.dayFile(day));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(text.toUtf8());
    }

    QTemporaryDir folder;
    KitLogReader reader;
    const QDate day{2024, 5, 1};
};

TEST_F(KitLogFiles, DayFileIsNamedByTheDate) {
    EXPECT_EQ(reader.dayFile(day), folder.path() + "/pelloralog/2024-05-01.log");
}

// An earlier run in the same minute went to three addresses; this one to the first.
TEST_F(KitLogFiles, EarlierRunOfTheSameMinuteDoesNotCount) {
    append(day, signinBlock("24-05-01 10:15:02.100", {"127.0.0.1:8443", "127.0.0.1:8443", "127.0.0.3:8443"}));
    const KitLogMark mark = reader.mark(day);
    const QString mine = signinBlock("24-05-01 10:15:40.300", {"127.0.0.1:8443"});
    append(day, mine);
    EXPECT_EQ(reader.gainedSince(mark, day), mine);
    EXPECT_EQ(KitLogReader::analyse(reader.gainedSince(mark, day), "127.0.0.1"),
              QStringList{u("连接域名127.0.0.1 登录成功")});
}

// A run that starts at 23:59:59 and whose block lands in the next day's file.
TEST_F(KitLogFiles, SigninAcrossMidnightIsReadFromBothDays) {
    append(day, signinBlock("24-05-01 23:40:00.000", {"127.0.0.1:8443"}));
    const KitLogMark mark = reader.mark(day);
    const QDate next = day.addDays(1);
    const QString mine =
        signinBlock("24-05-02 00:00:00.200", {"127.0.0.1:8443", "127.0.0.2:8443", "127.0.0.3:8443"});
    append(next, mine);
    EXPECT_EQ(reader.gainedSince(mark, next), mine);
    EXPECT_EQ(reader.gainedSince(mark, day), "") << "before midnight the new file is not read";
    EXPECT_EQ(KitLogReader::analyse(reader.gainedSince(mark, next), "127.0.0.1"),
              QStringList({u("连接IP登录成功"), u("远程IP:127.0.0.3:8443")}));
}

TEST_F(KitLogFiles, FirstLogOfTheDayAndAFileStartedAgainAreReadWhole) {
    const KitLogMark none = reader.mark(day);
    EXPECT_EQ(none.size, 0);
    const QString first = signinBlock("24-05-01 08:00:00.000", {"127.0.0.1:8443"});
    append(day, first);
    EXPECT_EQ(reader.gainedSince(none, day), first);

    const KitLogMark before = reader.mark(day);
    ASSERT_TRUE(test::writeFile(reader.dayFile(day), "<--task [1](task_account)\r\n"));
    EXPECT_EQ(reader.gainedSince(before, day), "<--task [1](task_account)\r\n");
}

}  // namespace
}  // namespace pellora::detect
