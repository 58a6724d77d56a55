// Runs one detection on the diagnosis program's engine without a window and prints the run's
// detect log; what the window would do between the signals (asking for the repairs and the
// success feedback) a stand-in does. Pages and the launcher's address are printed, not opened.
// The settings are the program's (PELLORA_DETECT_CONFIG, else pellora-detect.ini beside this
// program); the machine's clock is only read unless --may-set-clock is given.
//
//   pellora-detect-run [--may-set-clock] [--signals]
//
// Exit code: 0 when the run ended, 2 when an office program's window is open, 1 on a problem.

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include "HeadlessWindow.h"
#include "engine/Controller.h"
#include "platform/IUrlOpener.h"

using namespace pellora::detect;

namespace {

class PrintingOpener : public IUrlOpener {
public:
    bool open(const QUrl& url) override {
        std::fprintf(stderr, "open: %s\n", url.toString().toUtf8().constData());
        return true;
    }
};

// The machine's clock, read but never set.
class ReadOnlyClock : public ISystemClock {
public:
    explicit ReadOnlyClock(std::shared_ptr<ISystemClock> clock) : clock_(std::move(clock)) {}
    QDateTime nowUtc() const override { return clock_->nowUtc(); }
    bool maySetTime() const override { return false; }
    bool setUtc(const QDateTime&) override { return false; }

private:
    std::shared_ptr<ISystemClock> clock_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        QLoggingCategory::setFilterRules("pellora.detect.debug=false\npellora.detect.info=false");
    }
    Controller::Options options = Controller::Options::forThisMachine(std::make_shared<PrintingOpener>(), {});
    if (!arguments.contains("--may-set-clock")) {
        options.platform.clock = std::make_shared<ReadOnlyClock>(options.platform.clock);
    }
    if (!options.settings.loaded) {
        std::fprintf(stderr, "no settings in %s\n", qPrintable(options.settings.filePath));
        return 1;
    }
    Controller controller(std::move(options));
    test::HeadlessWindow window(controller);
    if (!controller.checkBeforeShow()) {
        return 2;
    }
    QFile log(controller.log().path());
    const qint64 before = log.exists() ? log.size() : 0;
    controller.startDetect();
    // The run ends in the event loop; its log is complete once no end marker is pending.
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &application, [&] {
        if (controller.isIdle()) {
            application.quit();
        }
    });
    done.start(20);
    if (controller.isRunning() || !controller.isIdle()) {
        application.exec();
    }
    if (arguments.contains("--signals")) {
        std::fprintf(stderr, "%s\n", qPrintable(window.received().join('\n')));
    }
    if (!log.open(QIODevice::ReadOnly)) {
        return 1;
    }
    log.seek(before);
    const QByteArray text = log.readAll();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
