// The tests' world of one detection as a process of its own, for run.sh: the web hosts, the time
// server (answering with this machine's time), the account service for the kit, the office suite
// installed in a temporary folder with its settings store, and a stand-in of the desktop's opener
// program through which the launcher address starts a stand-in of the suite's cloud service. It
// writes the program's settings file and, once everything listens, READY_FILE with the lines
//   config=...       the settings file (PELLORA_DETECT_CONFIG)
//   deployment=...   the kit's deployment settings (PELLORA_DEPLOYMENT)
//   appdata=... localappdata=... data_home=...   the user's folders (APPDATA, LOCALAPPDATA,
//                                                XDG_DATA_HOME)
//   mark=...         the running mark of the cloud service's stand-in
//   world=...        what the world is, in one line
// then serves until SIGTERM or SIGINT; the folder and the programs started in it go with it.
//
//   pellora-detect-world READY_FILE

#include <signal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "DetectWorld.h"
#include "KitPeers.h"

using pellora::detect::test::DetectWorld;
using pellora::detect::test::KitPeers;
using pellora::detect::test::UdpTimeFake;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellora-detect-world READY_FILE\n");
        return 1;
    }
    // Blocked before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication application(argc, argv);
    KitPeers::instance();
    DetectWorld world;
    world.installSuite();
    world.setTimeAnswers({UdpTimeFake::Answer::Good}, QDateTime::currentDateTimeUtc());
    world.serveDesktopOpener();
    // The cloud service's stand-in starts through programs of its own: the run waits for it as
    // the program does by default.
    world.set("waits/cloud_service_ms", 2000);
    world.set("waits/cloud_service_tries", 3);
    QDir().mkpath(world.path("xdg"));

    const QString ready = QString::fromLocal8Bit(argv[1]);
    QFile part(ready + ".part");
    if (!part.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "pellora-detect-world: cannot write %s\n", argv[1]);
        return 1;
    }
    const QString description =
        QStringLiteral(
            "the tests' loopback world: web hosts and feedback server %1, time server %2, "
            "account service %3 (stand-in), office suite in %4, its cloud service a "
            "stand-in that the launcher address starts")
            .arg(world.webUrl(QString()), world.timeServer().server(), KitPeers::instance().accountServer(),
                 world.suiteFolder());
    const QString text =
        QStringLiteral(
            "config=%1\ndeployment=%2\nappdata=%3\nlocalappdata=%4\ndata_home=%5\nmark=%6\nworld=%7\n")
            .arg(world.settingsFile(), qEnvironmentVariable("PELLORA_DEPLOYMENT"), world.appData(),
                 world.localAppData(), world.path("xdg"), QString::fromLatin1(world.markName()), description);
    part.write(text.toUtf8());
    part.close();
    if (!part.rename(ready)) {
        std::fprintf(stderr, "pellora-detect-world: cannot write %s\n", argv[1]);
        return 1;
    }
    // The opener's socket is answered in the event loop; a signal ends it.
    std::thread stopper([&stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    stopper.join();
    return 0;
}
